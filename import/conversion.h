// From a scan in memory to the converted files: checks that the volume format can hold it,
// chooses the intensity window (window_source.h), reorders the axes
// upright, maps every sample to 0..4095 and writes the ".dat" and ".ini" files, reporting
// each step and the progress on standard output. Knows no file format of the scanners.
#pragma once

#include "import/axis_order.h"
#include "import/conversion_request.h"
#include "import/intensity_window.h"
#include "import/scan.h"
#include "import/time_volumes.h"
#include "volume/ini_file.h"

#include <array>
#include <memory>
#include <string>

struct ConversionResult {
    std::array<int64_t, 3> size{};
    std::array<double, 3> spacing{};
    IntensityWindow window;
    AxisOrder order;
    bool axesKnown = false;   // x, y, z are the patient's (the scan gives its orientation)
    // How far the volume's axes lie from the patient's (oblique axes, a gantry tilt), in whole
    // degrees; the volume is shown in the scan's own axes and its side labels are approximate.
    double obliqueDegrees = 0.0;
    bool labelIntent = false;   // as the scan says
    std::array<int64_t, 3> fileSize{};   // the scan's, before the axes were reordered
    FilePlacement placement;
};

// "oblique by 30 degrees: shown in the scan's own axes", or "" for a scan in the patient's axes.
std::string obliqueNote(double degrees);

// What the side file says of the scan beside the spacing: its axes and its window.
ScanFacts scanFactsOf(const ConversionResult& result);

// The converted volume in memory: what the ".dat" file holds after its sizes.
struct ConvertedVolume {
    ConversionResult result;
    std::unique_ptr<uint16_t[]> samples;   // result.size voxels in 0..4095, x fastest
    // When the request keeps them: the same voxels as the scan's values (ValueScale).
    std::unique_ptr<uint16_t[]> values;
    ValueScale valueScale;
};

// The steps of a conversion, each printing its line: the upright axis order and the sizes and
// spacing it gives; the window and the mapping of every sample; the written files (with the
// "Converting" progress). Each throws ImportError; a failed write leaves no output behind.
ConversionResult planConversion(const Scan& scan);
ConvertedVolume mapScan(const Scan& scan, const ConversionRequest& request, const ConversionResult& plan);
// The same for the 0-based volume of a series (time_volumes.h): the window is the first's.
ConvertedVolume mapScan(const Scan& scan, const ConversionRequest& request, const ConversionResult& plan, int64_t volume);
// Another volume of the series through the window of the one converted, with values of its own.
ConvertedTimeVolume mapTimeVolume(
    const Scan& scan, int64_t volume, const ConversionRequest& request, const ConversionResult& converted);
void writeConvertedVolume(const std::string& output, const ConvertedVolume& volume);

// All three in turn.
ConversionResult convertScan(const Scan& scan, const ConversionRequest& request);

// The sizes a scan may have: 1 to 65535 samples along every axis (one becomes two, see
// sampleWalk).
inline constexpr int64_t largestVolumeAxis = 65535;
void checkVolumeSize(const std::array<int64_t, 3>& size);
