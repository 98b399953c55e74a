// A scan opened directly keeps its own values beside the samples of its initial window: the
// readout tells the file's value (slope and intercept applied), exactly for integer scans and to
// 1/65,535 of the range for float ones, also beyond the window, and the slice view's densities of
// those values go past 0..1 there, so that a wider window shows them.
#include "app/density_window.h"
#include "app/slice_pointer.h"
#include "import/scan_volume.h"
#include "tests/support/temp_folder.h"
#include "tools/scan_files.h"
#include "volume/volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A scan of the given type and size whose n-th stored value (i fastest) is valueOf(n).
ScanFile scanOf(SampleType type, const std::array<int64_t, 4>& size, const std::function<double(int)>& valueOf)
{
    ScanFile scan;
    scan.type = type;
    scan.size = size;
    for (int n = 0; n < int(size[0] * size[1] * size[2]); ++n)
        scan.values.push_back(valueOf(n));
    return scan;
}

// int16 CT stored from 0 with intercept -1024: air, soft tissue, and a few voxels of metal far
// above the 99.5th percentile.
ScanFile ctWithIntercept()
{
    ScanFile scan = scanOf(SampleType::Int16, {6, 5, 4, 1}, [](int n) { return n < 2 ? 30000 - n : (n * 37) % 1500; });
    scan.slope = 1.0;
    scan.intercept = -1024.0;
    return scan;
}

// Atlas labels 104..116, each in several voxels.
ScanFile labels()
{
    return scanOf(SampleType::UInt8, {13, 3, 2, 1}, [](int n) { return 104 + n % 13; });
}

ScanFile floats()
{
    return scanOf(SampleType::Float32, {5, 4, 3, 1},
        [](int n) { return float(-3.7 + 16.6 * std::sin(n * 0.7) * std::sin(n * 0.7) + n * 1e-3); });
}

std::vector<double> physicalValues(const ScanFile& scan)
{
    std::vector<double> values;
    const double slope = scan.slope == 0.0 ? 1.0 : scan.slope;
    for (double stored : scan.values)
        values.push_back(stored * slope + scan.intercept);
    std::sort(values.begin(), values.end());
    return values;
}

struct ValueCase {
    const char* name;
    std::function<ScanFile()> scan;
    std::function<void(const std::string& path, const ScanFile& scan)> write;
    const char* input;
    bool exact;
};

const ValueCase valueCases[] = {
    {"int16_ct_with_intercept", ctWithIntercept, [](const std::string& p, const ScanFile& s) { writeNiftiFile(p, s); },
        "ct.nii", true},
    {"int16_ct_as_dicom", ctWithIntercept,
        [](const std::string& p, const ScanFile& s) { writeDicomImages(p, s, DicomLayout()); }, "series", true},
    {"uint8_labels", labels, [](const std::string& p, const ScanFile& s) { writeNrrdFile(p, s, false); },
        "labels.nrrd", true},
    {"float32", floats, [](const std::string& p, const ScanFile& s) { writeNiftiFile(p, s); }, "floats.nii", false},
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ScanValues : public ::testing::TestWithParam<ValueCase> {
protected:
    TempFolder dir{"kestrane_values"};

    Volume open(const ScanFile& scan)
    {
        const std::string path = (dir / GetParam().input).string();
        GetParam().write(path, scan);
        Volume volume;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(readScanVolumeFile(path, volume));
        testing::internal::GetCapturedStdout();
        return volume;
    }
};

// The voxel (0-based) of the given index, as the readout names it.
void voxelOf(const Volume& volume, size_t index, int voxel[3])
{
    voxel[0] = int(index % size_t(volume.sizeX));
    voxel[1] = int(index / size_t(volume.sizeX) % size_t(volume.sizeY));
    voxel[2] = int(index / (size_t(volume.sizeX) * size_t(volume.sizeY)));
}

TEST_P(ScanValues, EveryVoxelReadsTheFilesValue)
{
    const ScanFile scan = GetParam().scan();
    const Volume volume = open(scan);
    ASSERT_TRUE(volume.values.known());
    const std::vector<double> expected = physicalValues(scan);
    ASSERT_EQ(volume.voxelCount(), expected.size());
    std::vector<double> read;
    for (size_t i = 0; i < volume.voxelCount(); ++i)
        read.push_back(volume.values.valueAt(i));
    std::sort(read.begin(), read.end());
    const double quantum = (expected.back() - expected.front()) / 65535.0;
    EXPECT_NEAR(volume.values.span, expected.back() - expected.front(), 1e-9 * volume.values.span);
    for (size_t i = 0; i < read.size(); ++i) {
        if (GetParam().exact) {
            ASSERT_EQ(read[i], expected[i]) << "rank " << i;
        } else {
            ASSERT_NEAR(read[i], expected[i], quantum) << "rank " << i;
        }
    }
}

// The readout's text of each voxel is its value, the brightest included; the samples of the
// same voxel are what the initial window makes of that value (so both lie in one order).
TEST_P(ScanValues, TheReadoutTellsTheValueAndTheSamplesItsWindowedDensity)
{
    const Volume volume = open(GetParam().scan());
    ASSERT_TRUE(volume.scan.windowKnown);
    const double low = volume.scan.windowLow, high = volume.scan.windowHigh;
    for (size_t i = 0; i < volume.voxelCount(); ++i) {
        int voxel[3];
        voxelOf(volume, i, voxel);
        const double value = volume.values.valueAt(i);
        const std::string text = volumeReadout(volume, voxel);
        const std::string shown = text.substr(text.find(": ") + 2);
        if (GetParam().exact) {
            ASSERT_EQ(shown, valueText(value, 1.0)) << text;
        }
        ASSERT_NEAR(std::strtod(shown.c_str(), nullptr), value, volume.values.step) << text;
        const double windowed = std::clamp((value - low) / (high - low), 0.0, 1.0) * 4095.0;
        const double quantum = GetParam().exact ? 0.0 : volume.values.step / (high - low) * 4095.0;
        ASSERT_NEAR(storedValue(volume.density(voxel[0], voxel[1], voxel[2])), windowed, 0.5 + quantum + 1e-6)
            << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ScanValues, ::testing::ValuesIn(valueCases),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(ScanValueReadout, LabelsAreDistinctAndCtValuesExactAboveTheWindow)
{
    TempFolder dir{"kestrane_readout"};
    struct Case {
        std::function<ScanFile()> scan;
        const char* input;
        double value;
        const char* text;
    } const cases[] = {
        {ctWithIntercept, "ct.nii", 28976, "28976"},   // far above the 99.5th percentile
        {ctWithIntercept, "ct.nii", -950, "-950"},
        {labels, "labels.nii", 104, "104"},
        {labels, "labels.nii", 105, "105"},
        {labels, "labels.nii", 116, "116"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / c.input).string();
        writeNiftiFile(path, c.scan());
        Volume volume;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(readScanVolumeFile(path, volume));
        testing::internal::GetCapturedStdout();
        size_t index = 0;
        while (index < volume.voxelCount() && volume.values.valueAt(index) != c.value)
            ++index;
        ASSERT_LT(index, volume.voxelCount()) << c.text;
        int voxel[3];
        voxelOf(volume, index, voxel);
        const std::string text = volumeReadout(volume, voxel);
        EXPECT_EQ(text.substr(text.find(": ") + 2), c.text) << text;
    }
}

TEST(ScanValueReadout, NumbersShowTheirStepsDigits)
{
    EXPECT_EQ(valueText(-1024, 1), "-1024");
    EXPECT_EQ(valueText(165535, 1), "165535");
    EXPECT_EQ(valueText(0.5, 0.5), "0.5");
    EXPECT_EQ(valueText(1000.25, 0.001), "1000.25");
    EXPECT_EQ(valueText(12.345678, 0.1), "12.346");
}

}   // namespace
