// The conversion window from each of its sources, in the converter and in the viewer's reader
// alike: given, the scan's own (DICOM WindowCenter/WindowWidth, NIfTI cal_min/cal_max), the
// percentiles; the console line says which and the side file keeps it.
#include "import/scan_volume.h"
#include "import/window_source.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tools/scan_files.h"
#include "volume/ini_file.h"
#include "volume/volume.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// 4 x 3 x 4 CT values from -1000 to 1350.
ScanFile ctScan()
{
    ScanFile scan;
    scan.type = SampleType::Int16;
    scan.size = {4, 3, 4, 1};
    // The 48 values rise in steps of 50, so the percentile windows can be worked out by hand. With
    // linear interpolation over ranks 0 to 47, the 0.5th percentile lies at rank 0.235, or -1000 +
    // 11.75 = -988.25, and the 99.5th at rank 46.765, or 1338.25. Changing the count or the step
    // changes those expected numbers below.
    for (int n = 0; n < 48; ++n)
        scan.values.push_back(n * 50 - 1000);
    return scan;
}

// The samples stay those of ctScan, so a calibration that is not taken shows up as the percentile
// window -988.25 to 1338.25.
ScanFile withCalibration(double calMin, double calMax)
{
    ScanFile scan = ctScan();
    scan.calMin = calMin;
    scan.calMax = calMax;
    return scan;
}

// Both arguments are the attributes' raw text, where a backslash separates several values; the
// doubled backslash in the cases is C++ escaping for a single one.
DicomLayout withWindow(const std::string& center, const std::string& width)
{
    DicomLayout layout;
    layout.windowCenter = center;
    layout.windowWidth = width;
    return layout;
}

struct WindowCase {
    const char* name;
    const char* input;
    std::function<void(const std::string& path)> make;
    std::vector<std::string> options;   // the converter's; the viewer takes the scan's default
    double low, high;
    // Held without its line break: the tests search for it with a newline added, so extra text
    // after the expected end fails too.
    std::string line;
};

// These rows pass no options, so the converter and the viewer must reach the same window. The
// DICOM pair 40 and 400 gives 40 - 200 = -160 to 40 + 200 = 240, and a calibration whose two ends
// are equal falls back to the percentiles.
const WindowCase cases[] = {
    {"nifti_calibration", "cal.nii", [](const std::string& p) { writeNiftiFile(p, withCalibration(-100, 300)); }, {},
        -100, 300, "- Window: -100 to 300 (the scan's cal_min and cal_max) becomes 0 to 4095."},
    {"nifti_without_calibration", "plain.nii", [](const std::string& p) { writeNiftiFile(p, ctScan()); }, {}, -988.25,
        1338.25, "- Window: -988.25 (0.5th percentile) to 1338.25 (99.5th percentile) becomes 0 to 4095."},
    {"nifti_calibration_of_one_value", "flat.nii", [](const std::string& p) { writeNiftiFile(p, withCalibration(5, 5)); },
        {}, -988.25, 1338.25,
        "- Window: -988.25 (0.5th percentile) to 1338.25 (99.5th percentile) becomes 0 to 4095."},
    {"dicom_window_first_pair", "series",
        [](const std::string& p) { writeDicomImages(p, ctScan(), withWindow("40\\-600", "400\\1500")); }, {}, -160, 240,
        "- Window: -160 to 240 (the scan's window, centre 40 and width 400) becomes 0 to 4095."},
    {"dicom_without_window", "series", [](const std::string& p) { writeDicomImages(p, ctScan(), {}); }, {}, -988.25,
        1338.25, "- Window: -988.25 (0.5th percentile) to 1338.25 (99.5th percentile) becomes 0 to 4095."},
};

// What the converter is told wins over the scan's own window.
const WindowCase converterCases[] = {
    {"given_over_the_scans", "cal.nii", [](const std::string& p) { writeNiftiFile(p, withCalibration(-100, 300)); },
        {"--window", "0", "80"}, 0, 80, "- Window: 0 to 80 (given) becomes 0 to 4095."},
    {"percentiles_over_the_scans", "series",
        [](const std::string& p) { writeDicomImages(p, ctScan(), withWindow("40", "400")); },
        {"--percentiles", "0", "100"}, -1000, 1350,
        "- Window: -1000 (0th percentile) to 1350 (100th percentile) becomes 0 to 4095."},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowCase; failures then print the case's name instead of its bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class InitialWindow : public ::testing::TestWithParam<WindowCase> {
protected:
    TempFolder dir{"kestrane_window"};
    std::string input() const { return (dir / GetParam().input).string(); }
    std::string output() const { return (dir / "out.dat").string(); }

    std::string convert() const
    {
        // Paths and options are wrapped in single quotes for the shell, so none of them may
        // contain a single quote itself.
        std::string command = "'" KESTRANE_IMPORT_EXECUTABLE "' '" + input() + "' '" + output() + "'";
        for (const std::string& option : GetParam().options)
            command += " '" + option + "'";
        const std::string log = (dir / "stdout").string();
        // std::system returns a wait status, not the exit code, hence the two macros below. Both
        // output streams go to one log, which also serves as the failure message.
        const int raw = std::system((command + " >'" + log + "' 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << readFile(log);
        return readFile(log);
    }
};

TEST_P(InitialWindow, ComesFromItsSourceInTheConverter)
{
    GetParam().make(input());
    const std::string out = convert();
    EXPECT_NE(out.find(GetParam().line + "\n"), std::string::npos) << out;
    // The side file is looked up from the output's path, so convert() must have run first.
    const ScanFacts facts = readScanFacts(output());
    EXPECT_TRUE(facts.windowKnown);
    EXPECT_DOUBLE_EQ(facts.windowLow, GetParam().low);
    EXPECT_DOUBLE_EQ(facts.windowHigh, GetParam().high);
}

using InitialWindowInTheViewer = InitialWindow;

// The alias gives the same fixture a second suite name, so that this test can be instantiated
// without the cases that need converter options.
TEST_P(InitialWindowInTheViewer, ComesFromTheSameSource)
{
    GetParam().make(input());
    Volume volume;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(readScanVolumeFile(input(), volume));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(GetParam().line + "\n"), std::string::npos) << out;
    EXPECT_DOUBLE_EQ(volume.scan.windowLow, GetParam().low);
    EXPECT_DOUBLE_EQ(volume.scan.windowHigh, GetParam().high);
    // The view's window, not a clip: the largest value, 1350, reads exactly, and the density the
    // slice view, MIP and X-ray take of it lies past the window's top, where a wider window shows it.
    ASSERT_TRUE(volume.values.known());
    size_t largest = 0;
    for (size_t i = 0; i < volume.voxelCount(); ++i)
        if (volume.values.valueAt(i) > volume.values.valueAt(largest))
            largest = i;
    EXPECT_EQ(volume.values.valueAt(largest), 1350.0);
    const ValueDensity density = valueDensity(volume);
    // Samples span 0 to 65535; scale and offset turn the normalised sample into a density where 0
    // is the window's low end and 1 its high end. For -160 to 240, the value 1350 gives 1510 / 400
    // = 3.775.
    const double shown = density.scale * volume.values.samples[largest] / 65535.0 + density.offset;
    EXPECT_NEAR(shown, (1350.0 - GetParam().low) / (GetParam().high - GetParam().low), 1e-9);
    // Holds because every case's window ends below 1350; the percentile window comes closest, with
    // 2338.25 / 2326.5, about 1.005. A case reaching up to 1350 would fail here.
    EXPECT_GT(shown, 1.0);
}

// The converter's cases are picked by index, so a row added to either array runs here only once it
// is listed too; the viewer's suite below takes all of cases by itself.
INSTANTIATE_TEST_SUITE_P(Sources, InitialWindow,
    ::testing::Values(cases[0], cases[1], cases[2], cases[3], cases[4], converterCases[0], converterCases[1]),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Sources, InitialWindowInTheViewer, ::testing::ValuesIn(cases),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

struct DicomWindowText {
    const char* center;
    const char* width;
    double low, high;   // equal: no window
};

TEST(DicomOwnWindow, TakesTheFirstPairAndNothingThatIsNoWindow)
{
    // Spaces around a number are accepted: 50.5 with width 1 gives 50 to 51. A zero width, a
    // missing or non-numeric text, and 4e999, which is beyond the range of a double, each give no
    // window.
    const DicomWindowText texts[] = {{"40", "400", -160, 240}, {"40\\-600", "400\\1500", -160, 240},
        {" 50.5 ", "1", 50, 51}, {"40", "0", 0, 0}, {"40", "", 0, 0}, {"", "400", 0, 0}, {"abc", "400", 0, 0},
        {"40", "4e999", 0, 0}};
    for (const DicomWindowText& t : texts) {
        SCOPED_TRACE(std::string(t.center) + " / " + t.width);
        const OwnWindow window = dicomOwnWindow(t.center, t.width);
        EXPECT_EQ(window.known(), t.high > t.low);
        if (window.known()) {
            EXPECT_DOUBLE_EQ(window.low, t.low);
            EXPECT_DOUBLE_EQ(window.high, t.high);
        }
    }
    // Equal ends, reversed ends and NaN all count as no window; 0 and 0 is also what a NIfTI
    // header holds when no calibration was set.
    EXPECT_FALSE(calibrationOwnWindow(0, 0).known());
    EXPECT_FALSE(calibrationOwnWindow(10, 5).known());
    EXPECT_FALSE(calibrationOwnWindow(std::nan(""), 5).known());
}

}   // namespace
