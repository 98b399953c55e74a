/*
 * Checks the small helpers a volume load relies on, then the load itself on its failing path. The
 * helpers turn sizes, spacing text and side files into values, falling back to a default where the
 * input is unusable, so most cases are tables of input and expected result. The side file tests
 * write an .ini beside a data file path and read it back through that path. The load test compares
 * the global volume, render state and texture names after refused loads with what they held
 * before.
 */
#include "scene/load_sequence.h"
#include "core/render_state.h"
#include "tests/support/temp_folder.h"
#include "tools/volume_shapes.h"
#include "textures/data_set.h"
#include "volume/ini_file.h"
#include "volume/volume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(VolumeDataSet, NextPowerOfTwo)
{
    // Each pair is an input and its result. A power of two maps to itself, 257 goes up to 512, and
    // zero or a negative size gives 1.
    const int cases[][2] = {
        {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {100, 128}, {256, 256}, {257, 512}, {65535, 65536}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(VolumeDataSet, SpacingValuesThatAreNotUsableBecomeOne)
{
    // The whole text must be a number: blanks around it are accepted, a unit as in 1.5mm is not.
    // The range runs from 1e-6 to 1e6 with the upper end included, so 1e6 stays while 2e6 and 1e-7
    // become 1.
    const struct {
        const char* text;
        float spacing;
    } cases[] = {{"1.0", 1.0f}, {"0.25", 0.25f}, {" 3.5 ", 3.5f}, {"2e-1", 0.2f}, {"", 1.0f}, {"abc", 1.0f},
        {"1.5mm", 1.0f}, {"0", 1.0f}, {"-2", 1.0f}, {"nan", 1.0f}, {"inf", 1.0f}, {"1e39", 1.0f},
        {"1e-50", 1.0f}, {"2e6", 1.0f}, {"1e-7", 1.0f}, {"1e6", 1e6f}};
    for (const auto& c : cases)
        EXPECT_EQ(parseSpacing(c.text), c.spacing) << '"' << c.text << '"';
}

// A side file that is there but cannot be used says so: a FIFO is never opened, and values
// that are given but unusable are named.
TEST(VolumeDataSet, UnusableSideFilesAndValuesGetANote)
{
    TempFolder dir("kestrane_volume_ini_notes");
    const std::string volume = (dir / "head.dat").string();
    ASSERT_EQ(mkfifo((dir / "head.ini").c_str(), 0644), 0);
    std::vector<std::string> notes;
    const VoxelSpacing fromFifo = readVoxelSpacing(volume, &notes);
    EXPECT_EQ(std::vector<float>({fromFifo.x, fromFifo.y, fromFifo.z}), std::vector<float>({1, 1, 1}));
    EXPECT_EQ(notes, std::vector<std::string>{"The side file '" + (dir / "head.ini").string() +
                         "' is not a regular file: the spacing 1 x 1 x 1 is used."});
    // The FIFO has to go before the text file is written, because opening it for writing would
    // wait for a reader.
    fs::remove(dir / "head.ini");
    std::ofstream(dir / "head.ini") << "[DatFile]\noldDat Spacing X=nan\noldDat Spacing Y=0.5\noldDat Spacing Z=1e30\n";
    notes.clear();
    const VoxelSpacing fromText = readVoxelSpacing(volume, &notes);
    EXPECT_EQ(std::vector<float>({fromText.x, fromText.y, fromText.z}), std::vector<float>({1, 0.5f, 1}));
    const std::string side = "The side file '" + (dir / "head.ini").string() + "' gives ";
    // Y=0.5 is usable and gets no note. The other two are quoted as written in the file, 1e30 and
    // not a reformatted number.
    EXPECT_EQ(notes, (std::vector<std::string>{side + "oldDat Spacing X=nan, not a number from 1e-06 to 1e+06: 1 is used.",
                         side + "oldDat Spacing Z=1e30, not a number from 1e-06 to 1e+06: 1 is used."}));
}

TEST(VolumeDataSet, IniReaderFindsKeysOfItsSectionOnly)
{
    TempFolder dir("kestrane_volume_ini");
    const fs::path file = dir / "head.ini";
    // The value 9 comes first but belongs to another section. The wanted pair differs in case and
    // carries blanks, quotes and a carriage return, none of which may reach the result.
    std::ofstream(file) << "; comment\n[Other]\noldDat Spacing X=9\n"
                           "  [ datfile ]  \r\n  OLDDAT spacing x =  \"0.75\"  \r\n"
                           "# oldDat Spacing Y=4\nnot a pair\n[Third]\noldDat Spacing Z=5\n";
    EXPECT_EQ(readIniString(file, "DatFile", "oldDat Spacing X", "1.0"), "0.75");
    // Y appears just in a comment line and Z under [Third], so both give the default passed in.
    EXPECT_EQ(readIniString(file, "DatFile", "oldDat Spacing Y", "1.0"), "1.0");
    EXPECT_EQ(readIniString(file, "DatFile", "oldDat Spacing Z", "1.0"), "1.0");
    EXPECT_EQ(readIniString(file.string() + ".missing", "DatFile", "oldDat Spacing X", "1.0"), "1.0");
}

// Volumes without the converter's section, or with unusable values in it, know nothing more.
TEST(VolumeDataSet, ScanFactsAreReadOnlyWhereTheSideFileGivesThem)
{
    // The window counts as known when both ends are finite and low lies below high. Low 5 with
    // high 5 is an empty range, so both ends are reported as 0. Axes are known for the value
    // patient, in either case, but not for file.
    const struct {
        const char* text;
        bool axesKnown, windowKnown;
        double low, high;
    } cases[] = {
        {"[DatFile]\noldDat Spacing X=2\n", false, false, 0, 0},
        {"[Scan]\nAxes=patient\nWindow Low=-1024\nWindow High=2375.5\n", true, true, -1024, 2375.5},
        {"[Scan]\n axes = \"Patient\" \n", true, false, 0, 0},
        {"[Scan]\nAxes=file\nWindow Low=5\nWindow High=5\n", false, false, 0, 0},
        {"[Scan]\nWindow Low=0\nWindow High=inf\n", false, false, 0, 0},
        {"[Other]\nAxes=patient\nWindow Low=0\nWindow High=1\n", false, false, 0, 0},
    };
    // The process id keeps test processes running at the same time from sharing a side file. The
    // .dat itself is never created here, as the facts come from the .ini alone.
    const fs::path dat = fs::temp_directory_path() / ("kestrane_scan_facts_" + std::to_string(getpid()) + ".dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the read. Opening it again truncates what the previous case wrote.
        std::ofstream(sideFilePath(dat.string())) << c.text;
        const ScanFacts facts = readScanFacts(dat.string());
        EXPECT_EQ(facts.axesKnown, c.axesKnown);
        EXPECT_EQ(facts.windowKnown, c.windowKnown);
        EXPECT_EQ(facts.windowLow, c.low);
        EXPECT_EQ(facts.windowHigh, c.high);
    }
    fs::remove(sideFilePath(dat.string()));
    EXPECT_FALSE(readScanFacts(dat.string()).axesKnown);
}

TEST(VolumeDataSet, SideFileSitsNextToTheDataFile)
{
    EXPECT_EQ(sideFilePath("/data/sets/head.dat"), fs::path("/data/sets/head.ini"));
    EXPECT_EQ(sideFilePath("/data/sets/head"), fs::path("/data/sets/head.ini"));
    // Only the last extension is replaced, whatever its case, and the dot in the folder name a.b
    // is left alone.
    EXPECT_EQ(sideFilePath("/data/a.b/head.v2.DAT"), fs::path("/data/a.b/head.v2.ini"));
    EXPECT_EQ(sideFilePath("head.dat"), fs::current_path() / "head.ini");
}

// The failure path touches no GL state, so it runs without a context.
TEST(VolumeDataSet, FailedLoadOnlyReportsTheReason)
{
    TempFolder dir("kestrane_volume_failed_load");
    std::string flat = (dir / "flat.dat").string();
    // A readable file that must still be refused: its 64 samples form a single slice, and a volume
    // needs at least 2 samples along each axis.
    ASSERT_TRUE(writeDatFile(flat, 8, 8, 1, std::vector<uint16_t>(64, 100)));

    Volume savedVolume = currentVolume;
    std::vector<std::string> calls;
    // The steps just record their names, so the list shows which ones ran and with what argument.
    LoadSteps steps;
    steps.refreshSliceControls = [&] { calls.push_back("refresh"); };
    steps.createRenderObjects = [&](const VolumeGrid&) { calls.push_back("create"); };
    steps.markLoaded = [&](const std::string& path) { calls.push_back("loaded " + path); };
    steps.reportFailure = [&](const std::string& reason) { calls.push_back("failed " + reason); };
    // A marker value: a load that touched the slice counts before failing would change it.
    renderState.sliceCountX = 11;

    for (const std::string& path : {(dir / "missing.dat").string(), flat}) {
        calls.clear();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(loadDataSet(path, steps));
        std::string err = ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(calls.size(), 1u) << path;
        EXPECT_EQ(calls[0].rfind("failed ", 0), 0u) << calls[0];
        // The first 7 characters are the recorder's own prefix. What follows is the reason, which
        // must also appear on the error stream.
        EXPECT_NE(err.find(calls[0].substr(7)), std::string::npos) << err;
        EXPECT_EQ(renderState.sliceCountX, 11);
        EXPECT_EQ(volumeTextures.intensity, 0u);
        EXPECT_EQ(volumeTextures.gradient, 0u);
        EXPECT_EQ(currentVolume.samples, savedVolume.samples);
    }

    // Unset steps are skipped.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadDataSet(flat, LoadSteps()));
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();

    // The render state is global, so the marker must not stay behind for later tests in this
    // process.
    renderState.sliceCountX = 0;
}
