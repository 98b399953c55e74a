// Color: four 8-bit channels, set from floats by x * 255 (single precision), limited to
// 255, then to 0, truncated; read back as byte / 255. NaN gives 0.
#pragma once

#include <cstdint>

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;

    Color() = default;
    Color(float red, float green, float blue, float alpha);

    static uint8_t channelFromFloat(float x);
    void setRed(float x) { r = channelFromFloat(x); }
    void setGreen(float x) { g = channelFromFloat(x); }
    void setBlue(float x) { b = channelFromFloat(x); }
    void setAlpha(float x) { a = channelFromFloat(x); }
    float red() const { return r / 255.0f; }
    float green() const { return g / 255.0f; }
    float blue() const { return b / 255.0f; }
    float alpha() const { return a / 255.0f; }
};
