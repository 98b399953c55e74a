/*
 * Turns the values of an overlay into palette indices and the palette into colours. colorMapOf and
 * labelColorsOf each scan the whole overlay first, to set the value range or the palette size, and
 * indexOf then relies on what they stored.
 */
#include "overlay/overlay_colors.h"

#include "volume/texels.h"

#include <algorithm>
#include <cmath>

uint16_t OverlayColors::indexOf(double value) const
{
    // Index 0 is the transparent entry, so NaN and infinities are hidden just as 0 is.
    if (value == 0.0 || !std::isfinite(value))
        return 0;
    if (byLabel)
        return value == std::floor(value) && value > 0.0 && value <= double(largestLabel) ? uint16_t(value)
                                                                                          : 0;
    // A single distinct value gives high == low, which would divide by zero; it takes index 1
    // instead. Otherwise low gives 1, high 255 and the midpoint 1 + 127 = 128.
    const double fraction = high > low ? (value - low) / (high - low) : 0.0;
    return uint16_t(1 + std::lround(std::clamp(fraction, 0.0, 1.0) * (colorMapColors - 1)));
}

OverlayColors colorMapOf(const Volume& overlay)
{
    OverlayColors colors;
    bool any = false;
    for (size_t i = 0; i < overlay.voxelCount(); ++i) {
        const double value = overlayValue(overlay, i);
        // The same test as in indexOf, so values that are never coloured do not stretch the range.
        if (value == 0.0 || !std::isfinite(value))
            continue;
        colors.low = any ? std::min(colors.low, value) : value;
        colors.high = any ? std::max(colors.high, value) : value;
        any = true;
    }
    colors.palette.assign(1 + colorMapColors, OverlayColor{0, 0, 0, 0});
    for (int i = 0; i < colorMapColors; ++i)
        colors.palette[size_t(1 + i)] = colorMapColor(double(i) / (colorMapColors - 1));
    return colors;
}

OverlayColors labelColorsOf(const Volume& overlay, const LabelTable& table)
{
    OverlayColors colors;
    // Must be set before the loop, as indexOf chooses its branch by it.
    colors.byLabel = true;
    uint16_t largest = 0;
    for (size_t i = 0; i < overlay.voxelCount(); ++i)
        largest = std::max(largest, colors.indexOf(overlayValue(overlay, i)));
    colors.palette.assign(size_t(largest) + 1, OverlayColor{0, 0, 0, 0});
    for (int label = 1; label <= largest; ++label) {
        const LabelColor c = table.colorOf(label);
        colors.palette[size_t(label)] = {c.r, c.g, c.b, c.a};
    }
    return colors;
}

OverlayColor colorMapColor(double fraction)
{
    // Piecewise linear through the five colours, a quarter of the range between each two.
    static const double stops[5][3] = {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const double at = std::clamp(fraction, 0.0, 1.0) * 4.0;
    // At fraction 1, at is 4; capping first at 3 makes t 1 and keeps first + 1 within the five
    // stops.
    const int first = std::min(int(at), 3);
    const double t = at - first;
    OverlayColor color{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c)
        color[size_t(c)] =
            uint8_t(std::lround(255.0 * ((1.0 - t) * stops[first][c] + t * stops[first + 1][c])));
    return color;
}

double overlayValue(const Volume& overlay, size_t index)
{
    if (overlay.values.known())
        return overlay.values.valueAt(index);
    return densityOfTexel(overlay.samples[index]);
}
