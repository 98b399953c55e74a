// Volume files that cannot be loaded (among them a FIFO, and headers beyond the memory available
// or the driver's textures), at start-up and chosen in the browser after a good volume: the two
// error lines, the reason in the status line, and nothing else changed (no data before, the
// earlier volume and an enabled panel after).
#include "tests/system/panel_test_support.h"

#include <gtest/gtest.h>

#include "tools/volume_shapes.h"
#include "volume/volume.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using panel_test::PanelRun;

struct BadFile {
    const char* name;
    const char* reason;   // the line after "+ Error loading file."
    // Writes the fixture into the working directory; nothing for a missing file.
    void (*make)(const std::string& path);
    // false: missing, a folder (which the browser enters), or a foreign format past the first
    // (the reader refuses them all in one place, and the browser lists only so many names).
    bool chosenInBrowser = true;
    // Listed in the folder "more/" of the browser test, which lists only so many names at a time.
    bool inSubfolder = false;
};

void writeBytes(const std::string& path, std::vector<unsigned char> bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void sizes(const std::string& path, int x, int y, int z)
{
    ASSERT_TRUE(writeDatFile(path, x, y, z, std::vector<uint16_t>(size_t(x) * y * z, 2048)));
}

// The first bytes of a file of another format, then zeros: enough for its signature.
void foreign(const std::string& path, size_t offset, const std::string& signature)
{
    std::vector<unsigned char> bytes(512, 0);
    std::copy(signature.begin(), signature.end(), bytes.begin() + offset);
    writeBytes(path, bytes);
}

void niftiHeader(const std::string& path)
{
    foreign(path, 344, std::string("n+1\0", 4));
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).write("\x5c\x01\x00\x00", 4);   // 348
}

std::string notAVolume(const std::string& name, const std::string& format)
{
    return "The file '" + name + "' is " + format + ": convert it with kestrane-import.";
}
const std::string niftiReason = notAVolume("nifti.dat", "a NIfTI-1 file");
const std::string nrrdReason = notAVolume("nrrd.dat", "an NRRD file");
const std::string dicomReason = notAVolume("dicom.dat", "a DICOM file");
const std::string gzipReason = notAVolume("gzip.dat", "gzip-compressed");

// 65535^3 samples need readBytesPerVoxel each while reading: far more than any machine has.
const std::string hugeReason = "The volume needs " +
    std::to_string((65535ull * 65535ull * 65535ull * readBytesPerVoxel) >> 20) +
    " MB, more than the memory available now.";

// A 6-byte header claiming twice the memory available now (about 2900 cubed on a 24 GB machine).
const int sideBeyondMemory =
    std::clamp(int(std::ceil(std::cbrt(2.0 * double(availableMemoryBytes()) / double(readBytesPerVoxel)))), 2, 65535);
const std::string beyondMemoryReason = "The volume needs " +
    std::to_string((size_t(sideBeyondMemory) * sideBeyondMemory * sideBeyondMemory * readBytesPerVoxel) >> 20) +
    " MB, more than the memory available now.";

void cubeHeader(const std::string& path)
{
    const unsigned char low = sideBeyondMemory & 0xff, high = sideBeyondMemory >> 8;
    writeBytes(path, {low, high, low, high, low, high});
}

// An OME-Zarr store whose array claims an axis of no voxels.
void lyingStore(const std::string& path)
{
    std::filesystem::create_directories(path + "/0");
    std::ofstream(path + "/.zattrs") << R"({"multiscales": [{"version": "0.4", "datasets": [{"path": "0"}]}]})";
    std::ofstream(path + "/0/.zarray") << R"({"zarr_format": 2, "shape": [4, 0, 4], "chunks": [4, 4, 4],
        "dtype": "<u2", "compressor": null, "fill_value": 0, "order": "C", "filters": null})";
}

const BadFile badFiles[] = {
    {"missing.dat", "Cannot open 'missing.dat': No such file or directory", nullptr, false},
    {"folder.dat", "'folder.dat' is not a regular file (a directory)",
        [](const std::string& p) { std::filesystem::create_directory(p); }, false},
    {"short.dat", "The file 'short.dat' is shorter than its 6-byte header (5 bytes).",
        [](const std::string& p) {
            writeBytes(p, {16, 0, 16, 0, 16});
        }},
    {"zerox.dat", "The volume size 0 x 8 x 8 is not supported: every axis needs at least 2 samples.",
        [](const std::string& p) { sizes(p, 0, 8, 8); }},
    {"oney.dat", "The volume size 8 x 1 x 8 is not supported: every axis needs at least 2 samples.",
        [](const std::string& p) { sizes(p, 8, 1, 8); }},
    {"onez.dat", "The volume size 8 x 8 x 1 is not supported: every axis needs at least 2 samples.",
        [](const std::string& p) { sizes(p, 8, 8, 1); }},
    {"huge.dat", hugeReason.c_str(),
        [](const std::string& p) {
            writeBytes(p, {255, 255, 255, 255, 255, 255});
        }},
    {"cube.dat", beyondMemoryReason.c_str(), cubeHeader, true, true},
    {"fifo.dat", "'fifo.dat' is not a regular file (a FIFO)",
        [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, true, true},
    {"nifti.dat", niftiReason.c_str(), niftiHeader},
    {"nrrd.dat", nrrdReason.c_str(), [](const std::string& p) { foreign(p, 0, "NRRD0004\ntype: short\n"); },
        false},
    {"dicom.dat", dicomReason.c_str(), [](const std::string& p) { foreign(p, 128, "DICM"); }, false},
    {"gzip.dat", gzipReason.c_str(), [](const std::string& p) { foreign(p, 0, "\x1f\x8b\x08"); }, false},
    {"png.dat", "The file 'png.dat' is a PNG image; kestrane-import converts scans.",
        [](const std::string& p) { foreign(p, 0, "\x89PNG\r\n\x1a\n"); }, false},
    {"lying.zarr", "'lying.zarr/0/.zarray' gives a shape of 0, outside 1 to 1048576.", lyingStore, false},
};

// Test names and failure messages show the file, not the record's bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

// The reason up to a figure of the driver ('#'), or all of it.
std::string reasonStart(const BadFile& bad)
{
    const std::string reason = bad.reason;
    return reason.substr(0, reason.find('#'));
}

// The reason with the driver's figure as the program printed it on the error stream.
std::string reasonIn(const BadFile& bad, const std::string& errors)
{
    const std::string reason = bad.reason;
    const size_t mark = reason.find('#');
    const size_t at = errors.rfind("+ " + reasonStart(bad));
    if (mark == std::string::npos || at == std::string::npos)
        return reason;
    size_t end = at + 2 + mark;
    while (end < errors.size() && std::isdigit(static_cast<unsigned char>(errors[end])))
        ++end;
    return reason.substr(0, mark) + errors.substr(at + 2 + mark, end - at - 2 - mark) +
        reason.substr(mark + 1);
}

std::string statusFor(const std::string& reason) { return "Error! Could not load the data file: " + reason; }

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::vector<unsigned char> picture(const Image& image, int left)
{
    return panel_test::renderAreaBelowStatus(image, left);
}

bool allBlack(const std::vector<unsigned char>& pixels)
{
    for (unsigned char c : pixels)
        if (c != 0)
            return false;
    return true;
}

class BadVolumeAtStartup : public ::testing::TestWithParam<BadFile> { };

TEST_P(BadVolumeAtStartup, ReportsAndKeepsTheNoDataState)
{
    const BadFile& bad = GetParam();
    AppRun app({"-datafile", bad.name}, false);
    if (bad.make)
        bad.make(app.path(bad.name));
    app.start();
    ASSERT_TRUE(app.waitForOutput("- Entering main loop ..."));
    app.settle();
    const std::string reason = reasonIn(bad, app.errors());
    EXPECT_NE(app.errors().find("+ Error loading file.\n+ " + reason + "\n"), std::string::npos)
        << app.errors();
    EXPECT_EQ(app.output().find("- File loaded."), std::string::npos);
    ASSERT_TRUE(app.running());

    PanelRun panel{app};
    ASSERT_TRUE(panel_test::fontLooksRight());
    const Image image = panel.capture();
    EXPECT_TRUE(panel_test::statusLineShows(image, panel.renderLeft(), statusFor(reason)))
        << panel_test::statusLineRight(image, panel.renderLeft());
    EXPECT_TRUE(allBlack(picture(image, panel.renderLeft())));   // nothing but the status line
    EXPECT_EQ(panel.availability("Slicing", 1), 0);              // the rollout header
    EXPECT_EQ(panel.availability("Volume Rendering"), 0);
    EXPECT_EQ(panel.availability("Show TF + ColorChooser"), 0);
    EXPECT_EQ(panel.availability("File Browser"), 1);
    EXPECT_EQ(panel.availability("Screenshot"), 1);
}

INSTANTIATE_TEST_SUITE_P(EachBadFile, BadVolumeAtStartup, ::testing::ValuesIn(badFiles),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST(BadVolumeInTheBrowser, LeavesTheEarlierVolumeAndPanelAsTheyWere)
{
    AppRun app({"-datafile", "good.dat"}, false);
    ASSERT_TRUE(writeShapeFile(app.path("good.dat"), VolumeShape::Constant, 16, 12, 10));
    std::filesystem::create_directory(app.path("more"));
    for (const BadFile& bad : badFiles)
        if (bad.chosenInBrowser)
            bad.make(app.path(std::string(bad.inSubfolder ? "more/" : "") + bad.name));
    ASSERT_TRUE(app.startLoaded());
    PanelRun panel{app};
    panel.resize(1024, 1000);   // room for the open browser below the slice controls
    const int left = panel.renderLeft();
    ASSERT_TRUE(panel.statusShows("good.dat"));
    const std::vector<unsigned char> before = picture(panel.capture(), left);
    ASSERT_FALSE(allBlack(before));   // a grey 12 x 10 slice

    panel.click("File Browser");
    int failures = 0;
    for (const bool inSubfolder : {false, true})
        for (const BadFile& bad : badFiles) {
            if (!bad.chosenInBrowser || bad.inSubfolder != inSubfolder)
                continue;
            if (inSubfolder && !panel.listed(std::string(bad.name))) {
                ASSERT_TRUE(panel.listed("more/"));
                panel.click("more/");
            }
            SCOPED_TRACE(bad.name);
            ASSERT_TRUE(panel.listed(bad.name));   // the browser stays open after a failure
            panel.click(bad.name);
            ASSERT_TRUE(app.waitForError("+ Error loading file.\n+ " + reasonStart(bad), 10.0))
                << app.errors();
            const std::string reason = reasonIn(bad, app.errors());
            ASSERT_TRUE(app.waitForError("+ Error loading file.\n+ " + reason + "\n", 10.0)) << app.errors();
            EXPECT_EQ(countOf(app.errors(), "+ Error loading file."), ++failures);
            app.settle();
            const Image image = panel.capture();
            EXPECT_TRUE(panel_test::statusLineShows(image, left, statusFor(reason)))
                << panel_test::statusLineRight(image, left);
            EXPECT_EQ(picture(image, left), before);
            EXPECT_EQ(panel.availability("Volume Rendering"), 1);
            EXPECT_EQ(panel.availability("Nr.:"), 1);
            EXPECT_EQ(panel.availability("Show TF + ColorChooser"), 1);
            EXPECT_TRUE(panel.listed("Choose X-Slice [1...16]"));   // the slice controls were not reset
        }
    EXPECT_EQ(countOf(app.output(), "- File loaded."), 1);

    // The renderer objects of the good volume still draw it.
    panel.click("Volume Rendering");
    EXPECT_GT(panel.centreGrey(), 10.0);
    EXPECT_TRUE(app.running());
}

}   // namespace
