// The intensity window of a conversion: the two values of the scan (slope and intercept
// applied) that become 0 and 4095, given or taken from two percentiles of the data, and the
// linear map from stored samples to 12-bit values that it defines.
#pragma once

#include "import/scan.h"

#include <cmath>
#include <cstdint>
#include <vector>

struct IntensityWindow {
    double low = 0.0;
    double high = 0.0;
};

// The values at percentiles p1 and p2 (0 to 100) of the scan's finite values: at rank
// p / 100 * (n - 1) in ascending order, linear between the two neighbouring ranks (exact, not
// binned). NaN and infinite samples do not count. Throws ImportError for a scan without a
// finite value.
IntensityWindow percentileWindow(const Scan& scan, double p1, double p2);

// Percentiles of a scan too large to hold, from the count of every possible stored value,
// added a part of the scan at a time: for the types with at most 65,536 values (8 and 16 bits,
// integers), whose counts give the same window as percentileWindow of the whole.
bool countsEveryValue(SampleType type);
void countStoredValues(const Scan& part, std::vector<uint64_t>& counts);
// scan gives the type, slope and intercept; its samples are not read.
IntensityWindow countedPercentileWindow(const Scan& scan, const std::vector<uint64_t>& counts, double p1, double p2);

// The smallest and the largest finite value.
IntensityWindow valueRange(const Scan& scan);

// stored -> round((stored * slope + intercept - low) / (high - low) * 4095), clamped to 0..4095;
// NaN becomes 0. A window with high <= low maps everything to 0. The map of the scan's values
// (valueMap) has the top 65535.
struct LinearMap {
    double gain = 0.0;
    double offset = 0.0;
    double top = 4095.0;

    uint16_t operator()(double stored) const
    {
        double value = stored * gain + offset;
        if (!(value > 0.0))   // also NaN
            return 0;
        return value >= top ? static_cast<uint16_t>(top) : static_cast<uint16_t>(value + 0.5);
    }
};

LinearMap linearMap(const Scan& scan, IntensityWindow window);

// The scan's values as 16-bit samples q, each standing for offset + q * step: a scan of whole
// stored numbers (an integer type, or floats that all are) spanning at most 65,536 keeps them
// exactly (q = stored - smallest, step = slope), any other scan has its smallest to largest
// value spread over 0..65535.
struct ValueScale {
    double offset = 0.0;
    double step = 0.0;
    double span = 0.0;   // the largest value less the smallest
};
LinearMap valueMap(const Scan& scan, ValueScale& scale);
