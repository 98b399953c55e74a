// Where a conversion's window comes from, in this order: the one given (--window), the scan's
// own (DICOM WindowCenter/WindowWidth, the first pair; NIfTI cal_min/cal_max when set), else
// two percentiles of the data (or the whole range where they are equal). The console line
// says which. The readers only hand over the scan's own window (scan.h).
#pragma once

#include "import/conversion_request.h"
#include "import/intensity_window.h"
#include "import/scan.h"

#include <functional>
#include <string>

// The window of a DICOM image from its WindowCenter and WindowWidth texts (several values
// "40\\80" give the first pair): centre - width / 2 to centre + width / 2. Unknown (high not
// above low) when either is missing, not a number, or the width is below 1.
OwnWindow dicomOwnWindow(const std::string& center, const std::string& width);

// cal_min to cal_max when both are finite and cal_max is above cal_min (NIfTI's "not set" is 0, 0).
OwnWindow calibrationOwnWindow(double calMin, double calMax);

// Chooses and prints the window: "- Window: LOW to HIGH (why) becomes 0 to 4095."
IntensityWindow chooseWindow(const Scan& scan, const ConversionRequest& request);
// The same with the scan's percentiles found by percentiles(p1, p2) (its samples not read).
using PercentileWindows = std::function<IntensityWindow(double, double)>;
IntensityWindow chooseWindow(const Scan& scan, const ConversionRequest& request, const PercentileWindows& percentiles);
