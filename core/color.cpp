/*
 * Turns float channels into bytes through one shared conversion, so the constructor and the
 * header's setters limit and truncate alike.
 */
#include "core/color.h"

uint8_t Color::channelFromFloat(float x)
{
    // The negated test also catches NaN, which fails every comparison.
    float v = x * 255.0f;
    if (!(v <= 255.0f))
        v = v > 255.0f ? 255.0f : 0.0f;   // NaN gives 0
    if (v < 0.0f)
        v = 0.0f;
    return static_cast<uint8_t>(v);
}

Color::Color(float red, float green, float blue, float alpha)
    : r(channelFromFloat(red))
    , g(channelFromFloat(green))
    , b(channelFromFloat(blue))
    , a(channelFromFloat(alpha))
{
}
