/*
 * Computes the window of a drag and its text, moving between three scales: density, stored value
 * (density times 4095) and the scan's own values. draggedWindow starts from the window at the
 * press, so a caller passes the whole drag each time, not the last step.
 */
#include "app/density_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr float narrowestWidth = 1.0f / 4095.0f;
constexpr float storedRange = 4095.0f;
}   // namespace

DensityWindow draggedWindow(const DensityWindow& press, float dx, float dy, float densityPerPixel)
{
    // The lower bound keeps high above low on a long drag to the left. From 0..1, 256 pixels to
    // the right at 1/512 give width 1.5 around level 0.5: -0.25..1.25.
    const float width = std::max(press.width() + dx * densityPerPixel, narrowestWidth);
    const float level = press.level() - dy * densityPerPixel;
    DensityWindow window;
    window.low = level - 0.5f * width;
    window.high = level + 0.5f * width;
    return window;
}

float windowDragScale(const ScanFacts& scan, double valueSpan, int viewWidth)
{
    if (!scan.windowKnown || viewWidth <= 0)
        return defaultWindowDragScale;
    // The values' span in densities: 4000 over a window 2000 wide is 2.0, which makes 0.002 a
    // pixel in a view of 1000.
    const double range = valueSpan > 0.0 ? valueSpan / (scan.windowHigh - scan.windowLow) : 1.0;
    return float(range / double(viewWidth));
}

int storedValue(float density) { return static_cast<int>(std::lround(density * storedRange)); }

double scanValue(float density, const ScanFacts& scan)
{
    return scan.windowLow + double(density) * (scan.windowHigh - scan.windowLow);
}

std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", value);
    return text;
}

std::string windowText(const DensityWindow& window, const ScanFacts& scan)
{
    std::string text = "Window " + shortNumber(window.width() * storedRange) + " at level " +
        shortNumber(window.level() * storedRange);
    // The width is a difference and is only scaled; the level is a position, so scanValue adds
    // windowLow too.
    if (scan.windowKnown)
        text += " (scan " + shortNumber(window.width() * (scan.windowHigh - scan.windowLow)) + " at " +
            shortNumber(scanValue(window.level(), scan)) + ")";
    return text;
}
