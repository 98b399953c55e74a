// DICOM as scanners and PACS export it, made by the tests with GDCM: a single file, a folder of
// one slice, multi-frame files, nested folders with a DICOMDIR, several series to choose from,
// uneven gaps, missing slices, two stacks, a gantry tilt and an oblique scan. Each opens or is
// refused by name, in kestrane-import and in the viewer's reader with the same words.
#include "import/scan_volume.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tools/scan_files.h"
#include "volume/ini_file.h"
#include "volume/volume.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// 4 x 3 pixels a slice, every sample different; DICOM's usual axial axes.
ScanFile ctScan(int slices, double sliceSpacing = 2.0)
{
    ScanFile scan;
    scan.type = SampleType::Int16;
    scan.size = {4, 3, slices, 1};
    // The third number is the nominal distance between slices. A layout with its own slice offsets
    // is meant to be read by those positions, so the expected spacing may differ from this one.
    scan.spacing = {0.5, 0.5, sliceSpacing};
    // A slice takes 12 values, counted on from slice to slice. One slice runs from -100 to 10, and
    // the largest scan here, 7 slices, ends at 83 * 10 - 100 = 730, well within Int16.
    for (int n = 0; n < 12 * slices; ++n)
        scan.values.push_back(n * 10 - 100);
    return scan;
}

// Turns the row and column axes within the slice plane and leaves the slice axis alone. At 30
// degrees the row axis becomes (0.866, 0.5, 0) and the column axis (-0.5, 0.866, 0), still of unit
// length and at right angles. The scan is taken by value, so the caller's own stays upright.
ScanFile rotatedAboutZ(ScanFile scan, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    scan.direction = {{{std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
    return scan;
}

// Gives each slice its own position along the slice axis, in the order the slices are written.
// Give one offset for each slice of the scan; the offsets need not ascend, as {0, 5, 2.5, 7.5, 10}
// shows.
DicomLayout withOffsets(std::vector<double> offsets)
{
    DicomLayout layout;
    layout.sliceOffsets = std::move(offsets);
    return layout;
}

// One row of the table: how to make an export, what to ask for, and the volume or refusal that
// both readers must give.
struct Layout {
    const char* name;
    const char* input;   // below the fixture folder
    // Gets the folder "in" above the input, not the input path itself, so a row can write more
    // than the input names.
    std::function<void(const std::string& dir)> make;
    // Either empty or "--series" and a number: the test reads the second entry as the viewer's
    // choice.
    std::vector<std::string> options;   // the converter's; the viewer gets the same choice
    // The test tells a refusal by the first number alone. One slice gives 2 in the last place,
    // since the volume holds it twice.
    std::array<int, 3> size;            // of the volume; {0, 0, 0}: refused
    // For a volume, the console must hold this text followed directly by a line end; for a
    // refusal, it must be the whole reason.
    std::string expected;               // a line of the console, or the refusal's reason ({} the folder)
    // Compared exactly, without a tolerance, so both the viewer's angle and the one read back from
    // the side file must equal the number in the row.
    double obliqueDegrees = 0.0;        // as the side file and the viewer keep it
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores. The rows also mark the line between a note and a refusal: gaps of 2, 2.3, 1.7 and 2
// are converted with the median, while a gap of 4 among gaps of 2 counts as missing slices.
const Layout layouts[] = {
    {"single_file", "one/slice-00.dcm", [](const std::string& d) { writeDicomImages(d + "/one", ctScan(1), {}); }, {},
        {4, 3, 2}, "- One slice: the volume holds it twice, a slab one slice thick."},
    {"one_slice_folder", "one", [](const std::string& d) { writeDicomImages(d + "/one", ctScan(1), {}); }, {},
        {4, 3, 2}, "- DICOM, float32, 4 x 3 x 1 samples of 0.5 x 0.5 x 1."},
    // The frames' own positions, not the spacing the file also gives (2), and out of order.
    {"enhanced_multi_frame", "mf/enhanced.dcm",
        [](const std::string& d) {
            // Sorted, the offsets are 0, 2.5, 5, 7.5 and 10, one distance of 2.5 throughout.
            // Reading the frames in file order or trusting the nominal 2 would miss the expected
            // line.
            DicomLayout layout = withOffsets({0, 5, 2.5, 7.5, 10});
            layout.multiFrame = layout.perFramePositions = true;
            layout.fileName = "enhanced";
            writeDicomImages(d + "/mf", ctScan(5), layout);
        },
        {}, {4, 3, 5}, "- DICOM, float32, 4 x 3 x 5 samples of 0.5 x 0.5 x 2.5."},
    // Frames unevenly spaced, whose geometry GDCM gives up: the shared groups' orientation still holds.
    {"enhanced_frames_unevenly", "mf/enhanced.dcm",
        [](const std::string& d) {
            // The gaps are 2.5, 2.7, 2.3 and 2.5, so the median is 2.5 and the deviation 0.2. The
            // gap of 2.7 lies between frames 2 and 3, counted from 1; the 2.3 after it is off by
            // as much, and the expected line names the earlier pair.
            DicomLayout layout = withOffsets({0, 2.5, 5.2, 7.5, 10});
            layout.multiFrame = layout.perFramePositions = true;
            layout.fileName = "enhanced";
            writeDicomImages(d + "/mf", rotatedAboutZ(ctScan(5), 30), layout);
        },
        {}, {4, 3, 5},
        "- The slices are unevenly spaced: their median distance 2.5 is used; the largest deviation is 0.2, "
        "between 'frame 2' and 'frame 3'.",
        30},
    {"frames_at_one_spacing", "mf",
        [](const std::string& d) {
            // Without positions for the frames, the distance of 3 has to come from the spacing
            // given to ctScan.
            DicomLayout layout;
            layout.multiFrame = true;
            layout.fileName = "frames";
            writeDicomImages(d + "/mf", ctScan(6, 3.0), layout);
        },
        {}, {4, 3, 6}, "- DICOM, float32, 4 x 3 x 6 samples of 0.5 x 0.5 x 3."},
    {"nested_folders_with_a_dicomdir", "export/DICOMDIR",
        [](const std::string& d) {
            writeDicomImages(d + "/export/PATIENT1/STUDY1/SERIES1", ctScan(4), {});
            // This DICOMDIR is a bare signature without a single record, so the slices three
            // folders down can be found only by searching the folder it lies in.
            writeFile(d + "/export/DICOMDIR", std::string(128, '\0') + "DICM");
        },
        {}, {4, 3, 4}, "- DICOM, float32, 4 x 3 x 4 samples of 0.5 x 0.5 x 2."},
    {"an_export_with_its_own_viewer", "cd",
        [](const std::string& d) {
            writeDicomImages(d + "/cd/IMAGES", ctScan(4), {});
            fs::create_directories(d + "/cd/VIEWER");
            // Eight such files against "3 more" in the expected line: the other five are to be
            // accounted for before it.
            for (int n = 0; n < 8; ++n)
                writeFile(d + "/cd/VIEWER/part" + std::to_string(n) + ".bin", "not an image");
        },
        {}, {4, 3, 4}, "- 3 more files that are not DICOM files are left out."},
    {"three_series_the_largest", "three",
        [](const std::string& d) {
            // Written as 3, 7, 5 but numbered otherwise: the 7 slices are series 3 and, in the
            // next row, the 5 slices are series 2. With no choice given, the largest is read,
            // hence 7 slices.
            for (int n : {3, 7, 5}) {
                DicomLayout layout;
                layout.description = "series of " + std::to_string(n);
                writeDicomImages(d + "/three/s" + std::to_string(n), ctScan(n), layout);
            }
        },
        {}, {4, 3, 7}, "- Series 3 of 3: 'series of 7' (CT, 4 x 3, 7 slices)."},
    {"three_series_the_second", "three",
        [](const std::string& d) {
            for (int n : {3, 7, 5})
                writeDicomImages(d + "/three/s" + std::to_string(n), ctScan(n), {});
        },
        {"--series", "2"}, {4, 3, 5}, "- Series 2 is read (as chosen; -series N in the viewer or --series N in kestrane-import chooses another)."},
    {"three_series_no_fourth", "three",
        [](const std::string& d) {
            for (int n : {3, 7, 5})
                writeDicomImages(d + "/three/s" + std::to_string(n), ctScan(n), {});
        },
        {"--series", "4"}, {0, 0, 0}, "'{}' holds 3 DICOM series: there is no series 4."},
    {"uneven_gaps", "uneven", [](const std::string& d) { writeDicomImages(d + "/uneven", ctScan(5), withOffsets({0, 2, 4.3, 6, 8})); },
        {}, {4, 3, 5},
        "- The slices are unevenly spaced: their median distance 2 is used; the largest deviation is 0.3, "
        "between '{}/slice-01.dcm' and '{}/slice-02.dcm'."},
    {"missing_slices", "gap", [](const std::string& d) { writeDicomImages(d + "/gap", ctScan(5), withOffsets({0, 2, 4, 8, 10})); },
        {}, {0, 0, 0},
        "Slices are missing between '{}/slice-02.dcm' and '{}/slice-03.dcm': they lie 4 apart, the others 2."},
    {"two_stacks", "stacks", [](const std::string& d) { writeDicomImages(d + "/stacks", ctScan(4), withOffsets({0, 2, 0, 2})); },
        {}, {0, 0, 0},
        "'{}/slice-00.dcm' and '{}/slice-02.dcm' lie at the same place: the series holds several stacks of "
        "slices, not one volume."},
    {"gantry_tilt", "tilt",
        [](const std::string& d) {
            DicomLayout layout;
            // Each slice moves 2 * tan(20 degrees) = 0.728 along y while it moves 2 along z. The
            // stack therefore leans by 20 degrees although the slices themselves are upright.
            layout.shiftPerSlice = {0, 2.0 * std::tan(20 * M_PI / 180.0), 0};
            writeDicomImages(d + "/tilt", ctScan(4), layout);
        },
        {}, {4, 3, 4}, "- The scan is oblique by 20 degrees: shown in the scan's own axes.", 20},
    {"oblique", "oblique", [](const std::string& d) { writeDicomImages(d + "/oblique", rotatedAboutZ(ctScan(4), 30), {}); },
        {}, {4, 3, 4}, "- The scan is oblique by 30 degrees: shown in the scan's own axes.", 30},
};

// GoogleTest finds this by the argument's type and prints the row's name in failures instead of
// the bytes of the struct.
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

struct ConverterRun {
    int status = -1;
    std::string out, err;
};

class DicomLayouts : public ::testing::TestWithParam<Layout> {
protected:
    TempFolder dir{"kestrane_dicom"};

    std::string input() const { return (dir / "in" / GetParam().input).string(); }
    // The fixture's own folder for "{}": the input, or the folder a file lies in.
    std::string expected() const
    {
        std::string folder = input();
        // Asks the disk, so the fixture must have been made before expected() is called. For
        // one/slice-00.dcm the folder is "one"; a refusal keeps the input as it was given.
        if (!fs::is_directory(folder) && GetParam().size[0] != 0)
            folder = fs::path(folder).parent_path().string();
        return replaced(GetParam().expected, "{}", folder);
    }

    // Runs the converter through the shell with each argument in single quotes, so no path or
    // option may hold a single quote itself.
    ConverterRun convert() const
    {
        std::string command = "'" KESTRANE_IMPORT_EXECUTABLE "' '" + input() + "' '" + (dir / "out.dat").string() + "'";
        for (const std::string& option : GetParam().options)
            command += " '" + option + "'";
        const std::string outLog = (dir / "stdout").string(), errLog = (dir / "stderr").string();
        const int raw = std::system((command + " >'" + outLog + "' 2>'" + errLog + "'").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(outLog), readFile(errLog)};
    }
};

TEST_P(DicomLayouts, OpenOrAreRefusedByNameInTheConverterAndTheViewer)
{
    const Layout& layout = GetParam();
    layout.make((dir / "in").string());
    const ConverterRun converted = convert();
    // The choice is a global that the viewer's reader consults; 0 stands for no choice.
    viewerScanChoice.series = layout.options.empty() ? 0 : std::stoi(layout.options[1]);
    Volume volume;
    std::string error;
    testing::internal::CaptureStdout();
    const bool shown = readScanVolumeFile(input(), volume, &error);
    const std::string viewerOut = testing::internal::GetCapturedStdout();
    // Put back before the first check, because a failed ASSERT or the return for refusals would
    // otherwise carry this row's series into the next test.
    viewerScanChoice = ScanChoice();
    if (layout.size[0] == 0) {
        EXPECT_EQ(converted.status, 1);
        // The whole of standard error is compared, so an extra warning would fail the row as well.
        EXPECT_EQ(converted.err, "+ Error converting file.\n+ " + expected() + "\n");
        EXPECT_FALSE(shown);
        EXPECT_EQ(error, expected());
        return;
    }
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_NE(converted.out.find(expected() + "\n"), std::string::npos) << converted.out;
    EXPECT_NE(viewerOut.find(expected() + "\n"), std::string::npos) << viewerOut;
    // Stops here on failure, since the sizes of a volume that was not read say nothing.
    ASSERT_TRUE(shown) << error;
    EXPECT_EQ((std::array<int, 3>{volume.sizeX, volume.sizeY, volume.sizeZ}), layout.size);
    EXPECT_EQ(volume.scan.obliqueDegrees, layout.obliqueDegrees);
    // The angle must also survive the trip through the side file that the converter left beside
    // out.dat.
    EXPECT_EQ(readScanFacts((dir / "out.dat").string()).obliqueDegrees, layout.obliqueDegrees);
}

INSTANTIATE_TEST_SUITE_P(Exports, DicomLayouts, ::testing::ValuesIn(layouts),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}   // namespace
