// What a conversion is asked for: the output, the series and the intensity window, apart from
// the conversion itself, so that the window's source (window_source.h) reads it without it.
#pragma once

#include "import/intensity_window.h"
#include "import/scan.h"

#include <string>

struct ConversionRequest {
    std::string output;   // the ".dat" path; the ".ini" goes beside it
    ScanChoice choice;
    bool windowGiven = false;
    IntensityWindow window;       // when given
    double lowPercentile = 0.5;   // otherwise (after the scan's own window unless given)
    double highPercentile = 99.5;
    bool percentilesGiven = false;
    bool keepValues = false;   // the viewer's: the scan's own values beside the 12-bit samples
};
