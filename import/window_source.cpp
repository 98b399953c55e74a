/*
 * Settles which two intensities become 0 and 4095, and prints where they came from. The two
 * OwnWindow functions turn header values into a window, or an empty one where the values are
 * unusable; a reader puts that into the scan, and chooseWindow asks whether it is known.
 * Percentiles come through a callback, so the samples are not searched when an earlier source
 * already answers.
 */
#include "import/window_source.h"

#include "import/console.h"

#include <cmath>
#include <cstdlib>

namespace {

// The first of a DICOM multi-valued decimal string, or NaN.
double firstDecimal(const std::string& text)
{
    // Without a backslash find gives npos, and substr then keeps the whole text.
    const std::string first = text.substr(0, text.find('\\'));
    char* end = nullptr;
    const double value = std::strtod(first.c_str(), &end);
    // Trailing spaces are accepted, other leftovers are not: "40 " gives 40, while "40x" and an
    // empty text give NaN.
    const bool whole = end != first.c_str() && std::string(end).find_first_not_of(' ') == std::string::npos;
    return whole && std::isfinite(value) ? value : std::nan("");
}

void printWindow(const IntensityWindow& window, const std::string& why)
{
    printLine("- Window: " + numberText(window.low) + " to " + numberText(window.high) + " (" + why +
        ") becomes 0 to 4095.");
}

}   // namespace

OwnWindow dicomOwnWindow(const std::string& center, const std::string& width)
{
    const double c = firstDecimal(center), w = firstDecimal(width);
    // The negated comparison also turns away a NaN width, which a plain w < 1.0 would let through.
    if (!(w >= 1.0) || !std::isfinite(c))
        return {};
    // Centre 40 and width 400 give -160 to 240.
    return {c - w / 2.0, c + w / 2.0,
        "the scan's window, centre " + numberText(c) + " and width " + numberText(w)};
}

OwnWindow calibrationOwnWindow(double calMin, double calMax)
{
    if (!std::isfinite(calMin) || !std::isfinite(calMax) || !(calMax > calMin))
        return {};
    return {calMin, calMax, "the scan's cal_min and cal_max"};
}

IntensityWindow chooseWindow(const Scan& scan, const ConversionRequest& request)
{
    return chooseWindow(scan, request, [&](double p1, double p2) { return percentileWindow(scan, p1, p2); });
}

IntensityWindow chooseWindow(const Scan& scan, const ConversionRequest& request, const PercentileWindows& percentiles)
{
    if (request.windowGiven) {
        printWindow(request.window, "given");
        return request.window;
    }
    // Percentiles that were asked for outrank the scan's own window.
    if (scan.ownWindow.known() && !request.percentilesGiven) {
        const IntensityWindow own{scan.ownWindow.low, scan.ownWindow.high};
        printWindow(own, scan.ownWindow.source);
        return own;
    }
    IntensityWindow window = percentiles(request.lowPercentile, request.highPercentile);
    printLine("- Window: " + numberText(window.low) + " (" + numberText(request.lowPercentile) + "th percentile) to " +
        numberText(window.high) + " (" + numberText(request.highPercentile) + "th percentile) becomes 0 to 4095.");
    if (!(window.high > window.low)) {
        // Mostly one value (a mask, say): the whole range still tells the rest apart.
        window = percentiles(0.0, 100.0);
        printLine("- The percentiles are equal: the whole range " + numberText(window.low) + " to " +
            numberText(window.high) + " is used instead.");
    }
    return window;
}
