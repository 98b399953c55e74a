// kestrane-render --distributed on 2, 3 and 4 MPI ranks, each holding a slab of the volume: the
// picture equals the one-process picture within a grey level for every method, lit and cut
// (across the slabs and along them), turned; each rank reads only its slab (of a store, only its
// chunks); a rank that fails ends the run with status 1, named, and no picture.
#include "tests/support/options_documents.h"
#include "tests/support/render_program.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace render_test;

namespace {

#ifdef KESTRANE_MPIEXEC
// mpirun and its options, as the build found them.
std::vector<std::string> mpirun(int ranks)
{
    // The build's string is split at white space with no regard for quotes, so a path or option
    // holding a space would arrive as several words.
    std::vector<std::string> words;
    std::istringstream line(KESTRANE_MPIEXEC);
    for (std::string word; line >> word;)
        words.push_back(word);
    // The rank count goes last because the program to start follows these words directly.
    words.insert(words.end(), {"-np", std::to_string(ranks)});
    return words;
}
#endif

// 36 slices: 2 ranks hold 18 each, 3 hold 12, 4 hold 10, 10, 10 and 6.
constexpr int sizeX = 48, sizeY = 40, sizeZ = 36;

// Both clipping values are on z, the axis along which the slices are shared out, so the cuts meet
// slab borders as well as the inside of slabs.
std::string zCut()
{
    using namespace options_test;
    return document({goodLightAndCamera(), clipping({value("z", "0.2"), value("z_inverse", "0.35")}),
        group("transferfunction",
            {point("0", "0", "0", "0", "0", "0"), point("1.2", "0.05", "0.9", "0.5", "0.4", "0.05"),
                point("2.4", "0.4", "1", "0.9", "0.8", "0.4"), point("4", "0.9", "1", "1", "1", "0.9")})});
}

// Each test gets a fresh folder with the volume head.dat and the two option documents, and runs
// the program inside it, so arguments can use bare file names. Pictures are read back from the
// same folder.
class DistributedRender : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef KESTRANE_MPIEXEC
        // This returns from SetUp at once and keeps the test body from running. The branches for a
        // build without MPI further down therefore only have to compile.
        GTEST_SKIP() << "built without MPI and IceT";
#endif
        std::string pattern = (fs::temp_directory_path() / "kestrane-distributed-XXXXXX").string();
        // mkdtemp writes the real name over the six X's in place, so folder can be taken from
        // pattern only after this call. A failed assertion here also keeps the test body from
        // running.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_TRUE(writeShapeFile(folder + "/head.dat", VolumeShape::Demo, sizeX, sizeY, sizeZ));
        std::ofstream(folder + "/view.xml") << telltaleView();
        std::ofstream(folder + "/zcut.xml") << zCut();
    }
    void TearDown() override
    {
        // The overloads taking an error_code do not throw, so a failed clean-up cannot fail a
        // test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        // The logs carry the folder's name plus a suffix: they lie beside it, not in it, and
        // remove_all does not reach them.
        fs::remove(folder + ".render-log.out", ignored);
        fs::remove(folder + ".render-log.err", ignored);
    }
    // With ranks at 0 this is the plain program without --distributed, the reference picture; any
    // other number starts that many ranks under mpirun. Volume and picture size are fixed here, so
    // tests needing another volume, environment or launch call runRender themselves.
    RenderResult render(const std::string& output, const std::vector<std::string>& settings, int ranks = 0)
    {
        std::vector<std::string> arguments = {"head.dat", output, "--size", "161x123"};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        if (ranks == 0)
            return runRender(arguments, folder);
        arguments.insert(arguments.begin(), "--distributed");
#ifdef KESTRANE_MPIEXEC
        return runRender(arguments, folder, {}, 0, mpirun(ranks));
#else
        return {};
#endif
    }
    Image picture(const std::string& name) { return readPng(folder + "/" + name); }

    std::string folder;
};

}   // namespace

TEST_F(DistributedRender, EveryMethodEqualsTheOneProcessPicture)
{
    struct Case {
        std::vector<std::string> settings;
        int ranks;
    };
    // The rank counts exercise different splits: with 3 ranks the middle slab has a neighbour on
    // both sides, and with 4 the last slab is thinner than the rest, 6 slices against 10.
    const std::vector<Case> cases = {
        {{"--options", "view.xml"}, 2},
        {{"--options", "view.xml", "--lighting"}, 4},
        {{"--options", "zcut.xml", "--lighting"}, 3},
        {{"--options", "zcut.xml", "--step", "adaptive"}, 2},
        {{"--options", "view.xml", "--method", "xray"}, 4},
        {{"--options", "zcut.xml", "--method", "mip"}, 3},
        {{"--options", "view.xml", "--method", "firsthit", "--iso", "0.3"}, 2},
        {{"--options", "zcut.xml", "--method", "firsthit", "--iso", "0.3"}, 4},
        {{"--options", "view.xml", "--method", "mip", "--single-frame"}, 2},
        {{"--options", "view.xml", "--method", "xray", "--single-frame"}, 4},
    };
    for (const Case& c : cases) {
        std::string name = std::to_string(c.ranks) + " ranks";
        for (const std::string& setting : c.settings)
            name += " " + setting;
        SCOPED_TRACE(name);
        const RenderResult one = render("one.png", c.settings);
        // Both pictures are overwritten by every case, so a failed run has to stop the test here:
        // going on would compare files left by the case before.
        ASSERT_EQ(one.status, 0) << one.errors;
        const RenderResult many = render("many.png", c.settings, c.ranks);
        ASSERT_EQ(many.status, 0) << many.errors;
        EXPECT_LE(largestDifference(picture("one.png"), picture("many.png")), 1);
        // Two black pictures would also be equal; this makes sure that something was drawn.
        EXPECT_GT(litPixels(picture("many.png")), 300u);
    }
}

// A constant volume lights every ray, also the shortest ones at the box's corners, whose first
// sample (offset by its ray start) lies past their end: MIP reads it there.
TEST_F(DistributedRender, MipLightsTheBoxsCornersAsOneProcessDoes)
{
    ASSERT_TRUE(writeShapeFile(folder + "/constant.dat", VolumeShape::Constant, sizeX, sizeY, sizeZ));
    for (const std::vector<std::string>& settings : {std::vector<std::string>{}, {"--single-frame"}}) {
        SCOPED_TRACE(settings.empty() ? "still frames" : "one frame");
        std::vector<std::string> arguments = {
            "constant.dat", "one.png", "--size", "161x123", "--method", "mip"};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        ASSERT_EQ(runRender(arguments, folder).status, 0);
        // The output name has to change before --distributed goes in at the front, which moves it
        // from index 1 to index 2.
        arguments[1] = "many.png";
        arguments.insert(arguments.begin(), "--distributed");
#ifdef KESTRANE_MPIEXEC
        const RenderResult many = runRender(arguments, folder, {}, 0, mpirun(2));
        ASSERT_EQ(many.status, 0) << many.errors;
#endif
        EXPECT_LE(largestDifference(picture("one.png"), picture("many.png")), 1);
    }
}

TEST_F(DistributedRender, ATurntableEqualsTheOneProcessOne)
{
    const std::vector<std::string> settings = {"--options", "view.xml", "--turntable", "3", "--lighting"};
    ASSERT_EQ(render("one.png", settings).status, 0);
    ASSERT_EQ(render("many.png", settings, 3).status, 0);
    // The turntable puts a frame number counted from 0 before the extension, so three frames of
    // one.png are one-0000.png to one-0002.png.
    for (const char* frame : {"-0000.png", "-0001.png", "-0002.png"})
        EXPECT_LE(
            largestDifference(picture(std::string("one") + frame), picture(std::string("many") + frame)), 1)
            << frame;
}

TEST_F(DistributedRender, TilesEqualTheOneProcessPicture)
{
    // Tiles of at most 64 x 64: 3 x 2 of them, the last ones cut, each composited by itself.
    const Environment tiles = {{"KESTRANE_RENDER_TILE", "64"}};
    for (const char* method : {"compositing", "mip"}) {
        SCOPED_TRACE(method);
        const std::vector<std::string> settings = {
            "--options", "zcut.xml", "--lighting", "--method", std::string(method)};
        // render passes no tile setting, so the reference is drawn without the 64-pixel limit that
        // the distributed run gets.
        ASSERT_EQ(render("one.png", settings).status, 0);
        std::vector<std::string> arguments = {"--distributed", "head.dat", "tiled.png", "--size", "161x123"};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
#ifdef KESTRANE_MPIEXEC
        // The width 161 splits into 64 + 64 + 33 and the height 123 into 64 + 59, so the last
        // column and the last row hold the smaller tiles.
        const RenderResult tiled = runRender(arguments, folder, tiles, 0, mpirun(3));
        ASSERT_EQ(tiled.status, 0) << tiled.errors;
#endif
        EXPECT_LE(largestDifference(picture("one.png"), picture("tiled.png")), 1);
        EXPECT_GT(litPixels(picture("tiled.png")), 300u);
    }
}

TEST_F(DistributedRender, EachRankReadsOnlyItsSlicesOfTheFile)
{
    const RenderResult run = render("many.png", {}, 2);
    ASSERT_EQ(run.status, 0) << run.errors;
    // 18 own slices and 4 of the neighbour, 2 bytes a voxel, after the 6-byte header.
    const std::string bytes = std::to_string(6 + sizeX * sizeY * 22 * 2);
    // Rank 0 owns slices 0 to 17 and adds 18 to 21; rank 1 owns 18 to 35 and adds 14 to 17. Each
    // has one neighbour, so both read 22 slices: 6 + 48 * 40 * 22 * 2 = 84486 bytes.
    EXPECT_NE(run.output.find("- Rank 0 read slices 0 to 21: " + bytes + " bytes."), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("- Rank 1 read slices 14 to 35: " + bytes + " bytes."), std::string::npos)
        << run.output;
}

// A store of 160 slices in chunks of 64: each rank reads only the chunks its slab crosses, of
// the level one process reads (level 1, 80 slices, where the host memory is short).
TEST_F(DistributedRender, AStoreSplitsAmongTheRanksByItsChunks)
{
    ASSERT_TRUE(writeShapeFile(folder + "/tall.dat", VolumeShape::Demo, sizeX, sizeY, 160));
    const std::string convert = "'" KESTRANE_IMPORT_EXECUTABLE "' '" + folder + "/tall.dat' '" + folder +
        "/tall.zarr' >'" + folder + "/import.log' 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    // The expected byte counts come from the chunk files on disk, so this can be called only after
    // the import. A slice of 48 x 40 fits in one chunk of 64, which is why the last two indices
    // are 0 and only z varies.
    auto chunkBytes = [this](const std::string& level, std::initializer_list<int> zs) {
        std::uintmax_t bytes = 0;
        for (int z : zs)
            bytes += fs::file_size(folder + "/tall.zarr/" + level + "/" + std::to_string(z) + "/0/0");
        return std::to_string(bytes);
    };
    struct Case {
        std::vector<std::string> settings;
        std::vector<std::string> reads;
    };
    // On level 0 each rank owns 80 slices and reads 4 more. Slices 0 to 83 cross chunks 0 (0 to
    // 63) and 1 (64 to 127); slices 76 to 159 cross chunks 1 and 2, so both ranks read chunk 1. On
    // level 1 each owns 40: slices 0 to 43 stay in chunk 0, while 36 to 79 cross chunks 0 and 1.
    const std::vector<Case> cases = {
        {{"--options", "view.xml", "--lighting"},
            {"- Rank 0 read slices 0 to 83 of level 0: 2 chunks, " + chunkBytes("0", {0, 1}) + " bytes.",
                "- Rank 1 read slices 76 to 159 of level 0: 2 chunks, " + chunkBytes("0", {1, 2}) +
                    " bytes."}},
        {{"--options", "zcut.xml", "--method", "mip", "--hostmemory", "1"},
            {"- Rank 0 read slices 0 to 43 of level 1: 1 chunk, " + chunkBytes("1", {0}) + " bytes.",
                "- Rank 1 read slices 36 to 79 of level 1: 2 chunks, " + chunkBytes("1", {0, 1}) +
                    " bytes."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings[1]);
        std::vector<std::string> arguments = {"tall.zarr", "one.png", "--size", "161x123"};
        arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
        const RenderResult one = runRender(arguments, folder);
        ASSERT_EQ(one.status, 0) << one.errors;
        arguments[1] = "many.png";
        arguments.insert(arguments.begin(), "--distributed");
#ifdef KESTRANE_MPIEXEC
        const RenderResult many = runRender(arguments, folder, {}, 0, mpirun(2));
        ASSERT_EQ(many.status, 0) << many.errors;
        // Each line is searched for in the whole output, so the order in which the ranks report
        // does not matter.
        for (const std::string& read : c.reads)
            EXPECT_NE(many.output.find(read), std::string::npos) << read << "\n" << many.output;
#endif
        EXPECT_LE(largestDifference(picture("one.png"), picture("many.png")), 1);
        EXPECT_GT(litPixels(picture("many.png")), 150u);   // the tall box is narrow on screen
    }
}

TEST_F(DistributedRender, OneProcessRunsAsWithout)
{
    ASSERT_EQ(render("plain.png", {"--options", "view.xml"}).status, 0);
    // This starts without mpirun, so --distributed has a single process and nothing to composite
    // from others.
    const RenderResult alone = runRender(
        {"--distributed", "head.dat", "alone.png", "--size", "161x123", "--options", "view.xml"}, folder);
    ASSERT_EQ(alone.status, 0) << alone.errors;
    // No grey level of tolerance here, unlike the comparisons with several ranks: the pictures
    // must be identical.
    EXPECT_EQ(largestDifference(picture("plain.png"), picture("alone.png")), 0);
}

// The benchmarks' estimate of N machines: one process draws one part of N alone.
TEST_F(DistributedRender, OneProcessDrawsOnePartAloneWhenAsked)
{
    const std::vector<std::string> arguments = {
        "--distributed", "head.dat", "part.png", "--size", "161x123", "--options", "view.xml"};
    // Parts count from 0, so 1/2 is the second half and reads the same slices as rank 1 of two.
    const RenderResult part = runRender(arguments, folder, {{"KESTRANE_RENDER_PART", "1/2"}});
    ASSERT_EQ(part.status, 0) << part.errors;
    const std::string bytes = std::to_string(6 + sizeX * sizeY * 22 * 2);
    EXPECT_NE(part.output.find("- Rank 1 read slices 14 to 35: " + bytes + " bytes."), std::string::npos)
        << part.output;
    EXPECT_NE(part.output.find("part 1 of 2 alone"), std::string::npos) << part.output;
    ASSERT_EQ(render("whole.png", {"--options", "view.xml"}).status, 0);
    EXPECT_GT(litPixels(picture("part.png")), 300u);
    // A clear difference from the whole picture shows that the other half was really left out.
    EXPECT_GT(largestDifference(picture("part.png"), picture("whole.png")), 10);
    // In turn: a part past the last one, a split into a single part, a negative part, text after
    // the number, and no numbers at all. Each must be refused, not rounded to something usable.
    for (const char* wrong : {"2/2", "0/1", "-1/4", "1/2x", "half"}) {
        SCOPED_TRACE(wrong);
        const RenderResult refused = runRender(arguments, folder, {{"KESTRANE_RENDER_PART", wrong}});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.errors.find("KESTRANE_RENDER_PART must be PART/PARTS"), std::string::npos)
            << refused.errors;
    }
}

#ifdef KESTRANE_MPIEXEC
TEST_F(DistributedRender, ARankThatCannotReadItsPartEndsTheRunWithoutAPicture)
{
    // Rank 1 is started on a file that is not there (mpirun's second program).
    std::vector<std::string> arguments = {"--distributed", "head.dat", "many.png", ":", "-np", "1",
        KESTRANE_RENDER_EXECUTABLE, "--distributed", "missing.dat", "many.png"};
    // mpirun(1) gives one rank to the first program, and the words after the colon add a second
    // program with one rank, so the two form one run with ranks 0 and 1. The second needs its
    // executable spelled out in the arguments.
    const RenderResult run = runRender(arguments, folder, {}, 0, mpirun(1));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("kestrane-render: rank 1: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("missing.dat"), std::string::npos) << run.errors;
    // Rank 0 was given a readable volume, yet it must not leave a picture made from its part
    // alone.
    EXPECT_FALSE(fs::exists(folder + "/many.png"));
}
#endif
