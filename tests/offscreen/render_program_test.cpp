// kestrane-render run as a user runs it, with no display at all: the picture has exactly the
// asked size, tiles join without seams, a larger picture scaled down is the smaller one, a
// turntable turns, and bad input ends with a message, status 1 and no file.
#include "tests/support/options_documents.h"
#include "tests/support/render_program.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace render_test;

namespace {

// A folder with a small demo head and a view of it: turned, cut, coloured, lit from the side.
class RenderProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestrane-render-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_TRUE(writeShapeFile(folder + "/head.dat", VolumeShape::Demo, 48, 48, 36));
        std::ofstream(folder + "/view.xml") << render_test::telltaleView();
        inputs = {"head.dat", "view.xml"};
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::remove(folder + ".render-log.out", ignored);
        fs::remove(folder + ".render-log.err", ignored);
    }

    // A picture of the telltale view in the given size and settings.
    static std::vector<std::string> viewArguments(
        const std::string& output, const std::string& size, const std::vector<std::string>& settings)
    {
        std::vector<std::string> arguments = {output, "--options", "view.xml", "--size", size};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        return arguments;
    }
    RenderResult render(std::vector<std::string> arguments, const Environment& environment = {}, rlim_t addressSpace = 0)
    {
        arguments.insert(arguments.begin(), {"head.dat"});
        return runRender(arguments, folder, environment, addressSpace);
    }
    Image picture(const std::string& name) { return readPng(folder + "/" + name); }
    // Everything in the folder that the test did not put there.
    std::vector<std::string> written()
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (std::find(inputs.begin(), inputs.end(), name) == inputs.end())
                names.push_back(name);
        }
        return names;
    }

    std::string folder;
    std::vector<std::string> inputs;
};

TEST_F(RenderProgram, WritesAPictureOfExactlyTheAskedSize)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {333, 251}, {120, 480}, {1920, 1080}};
    for (const auto& [width, height] : sizes) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const RenderResult run = render({"shot.png", "--options", "view.xml", "--size", size});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.output.find("- Wrote 'shot.png'."), std::string::npos) << run.output;
        const Image shot = picture("shot.png");
        EXPECT_EQ(shot.width, width);
        EXPECT_EQ(shot.height, height);
        if (width > 100) {
            EXPECT_GT(litPixels(shot), size_t(width) * height / 100);
        }
        EXPECT_EQ(written(), std::vector<std::string>{"shot.png"});
    }
}

// Every way of drawing, cut into tiles of 64 x 64 (the picture's edges cut tiles too).
TEST_F(RenderProgram, ATiledPictureEqualsTheUntiledOne)
{
    const std::vector<std::vector<std::string>> settings = {{"--lighting"}, {"--method", "xray"},
        {"--method", "mip"}, {"--method", "firsthit", "--iso", "0.3"}, {"--slice", "z", "18"},
        {"--step", "adaptive"}};
    for (const std::vector<std::string>& setting : settings) {
        SCOPED_TRACE(setting.back());
        const RenderResult untiled = render(viewArguments("whole.png", "301x233", setting));
        ASSERT_EQ(untiled.status, 0) << untiled.errors;
        const RenderResult run = render(viewArguments("tiled.png", "301x233", setting), {{"KESTRANE_RENDER_TILE", "64"}});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.output.find("- Tile 20 of 20 ..."), std::string::npos);
        EXPECT_LE(largestDifference(picture("whole.png"), picture("tiled.png")), 1);
    }
}

// Four times the size is the same view with sixteen rays per pixel: scaled down it is close to
// the smaller picture (the difference is the finer sampling of edges and of the ray noise).
TEST_F(RenderProgram, AFourTimesLargerPictureScaledDownIsCloseToTheSmallOne)
{
    const std::vector<std::vector<std::string>> settings = {{"--lighting"}, {"--method", "mip"}};
    for (const std::vector<std::string>& setting : settings) {
        SCOPED_TRACE(setting.back());
        ASSERT_EQ(render(viewArguments("small.png", "176x175", setting)).status, 0);
        ASSERT_EQ(render(viewArguments("large.png", "704x700", setting)).status, 0);
        const double difference = rmse(scaledDown(picture("large.png"), 4), picture("small.png"));
        std::printf("RMSE of the 4x picture scaled down against the 1x one (%s): %.2f grey levels\n",
            setting.back().c_str(), difference);
        EXPECT_LT(difference, 1.5);
    }
}

TEST_F(RenderProgram, ATurntableWritesNumberedFramesTurningTheCamera)
{
    ASSERT_EQ(render({"turn.png", "--options", "view.xml", "--size", "96x80"}).status, 0);
    const RenderResult run = render({"turn.png", "--options", "view.xml", "--size", "96x80", "--turntable", "4"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("- Frame 4 of 4"), std::string::npos);
    std::vector<Image> frames;
    for (const char* name : {"turn-0000.png", "turn-0001.png", "turn-0002.png", "turn-0003.png"})
        frames.push_back(picture(name));
    EXPECT_EQ(largestDifference(frames[0], picture("turn.png")), 0);   // the first frame is the view itself
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(largestDifference(frames[i], frames[i - 1]), 20) << i;
}

TEST_F(RenderProgram, BadInputEndsWithAMessageAndStatusOneAndLeavesNoFile)
{
    std::ofstream(folder + "/scan.nrrd.dat") << "NRRD0004\ntype: short\n";
    std::ofstream(folder + "/one_point.xml") << options_test::document(
        {options_test::group("transferfunction", {options_test::point("0", "0")})});
    inputs.insert(inputs.end(), {"scan.nrrd.dat", "one_point.xml"});
    struct Case {
        std::vector<std::string> arguments;   // after the volume, or the whole line for another volume
        std::string message;
        bool ownVolume = false;
        rlim_t addressSpace = 0;
    };
    const rlim_t fourGiB = rlim_t(4) << 30;
    const Case cases[] = {
        {{"missing.dat", "out.png"}, "kestrane-render: cannot load 'missing.dat'", true},
        {{"scan.nrrd.dat", "out.png"}, "is an NRRD file: convert it with kestrane-import", true},
        {{"out.png", "--options", "one_point.xml"}, "the options file 'one_point.xml' was refused"},
        {{"out.png", "--options", "nothing.xml"}, "the options file 'nothing.xml' was refused"},
        {{"out.png", "--method", "phong"}, "unknown method 'phong'"},
        {{"out.png", "--size", "0x0"}, "--size takes WIDTHxHEIGHT"},
        {{"out.png", "--size", "wide"}, "--size takes WIDTHxHEIGHT"},
        {{"out.png", "--size", "100000x100000"}, "beyond the 4 GiB of pixels"},
        {{"out.png", "--size", "30000x30000"}, "of memory, only", false, fourGiB},
        {{"out.png", "--slice", "z", "37"}, "slice 37 is beyond the volume's 36"},
        {{"no/such/folder/out.png"}, "the folder of 'no/such/folder/out.png' does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.message);
        const RenderResult run =
            c.ownVolume ? runRender(c.arguments, folder) : render(c.arguments, {}, c.addressSpace);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_TRUE(written().empty());
    }
}

TEST_F(RenderProgram, AShaderFolderLackingAStageIsRefusedNamingTheStage)
{
    // A shaders folder in the working directory is the only one looked in.
    fs::copy(KESTRANE_SOURCE_DIR "/shaders", folder + "/shaders", fs::copy_options::recursive);
    fs::remove(folder + "/shaders/volvis/first_hit.glsl");
    inputs.push_back("shaders");
    const RenderResult lacking = render({"out.png"});
    EXPECT_EQ(lacking.status, 1);
    EXPECT_NE(lacking.errors.find("(it lacks volvis/first_hit.glsl, which volvis.frag includes)"), std::string::npos)
        << lacking.errors;
    EXPECT_TRUE(written().empty());
}

}   // namespace
