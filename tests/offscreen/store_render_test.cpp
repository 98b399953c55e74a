// kestrane-render on an OME-Zarr store (written by the same writer as kestrane-import's): the
// picture of the ".dat" it was made from, in every method and in the slice view; a store it
// refuses ends the run with its reason, status 1 and no picture.
#include "import/store_writer.h"
#include "tests/support/render_program.h"
#include "tests/support/temp_folder.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace render_test;

namespace {

// The demo head of that size as head.dat and head.zarr in folder.
void writeHeadAndStore(const std::string& folder, int sizeX, int sizeY, int sizeZ)
{
    ASSERT_TRUE(writeShapeFile(folder + "/head.dat", VolumeShape::Demo, sizeX, sizeY, sizeZ));
    ::testing::internal::CaptureStdout();
    convertDatToStore(folder + "/head.dat", folder + "/head.zarr");
    ::testing::internal::GetCapturedStdout();
}

// The render logs beside the folder go with it.
void removeRenderLogs(const std::string& folder)
{
    std::error_code ignored;
    fs::remove(folder + ".render-log.out", ignored);
    fs::remove(folder + ".render-log.err", ignored);
}

}   // namespace

TEST(StoreRender, AStoreDrawsThePicturesOfItsDat)
{
    const TempFolder temp("kestrane-store-render");
    const std::string folder = temp.path().string();
    writeHeadAndStore(folder, 48, 48, 36);
    std::ofstream(folder + "/view.xml") << telltaleView();
    const std::vector<std::vector<std::string>> settings = {{"--method", "compositing", "--lighting"},
        {"--method", "mip"}, {"--method", "firsthit", "--iso", "0.3"}, {"--slice", "y", "20"}};
    for (const std::vector<std::string>& setting : settings) {
        SCOPED_TRACE(setting[1]);
        EXPECT_EQ(largestDifferenceOfInputs(folder, "head.dat", "head.zarr", setting), 0);
    }
    fs::create_directories(folder + "/bad.zarr");
    std::ofstream(folder + "/bad.zarr/.zattrs") << "{\"multiscales\": []}";
    const RenderResult bad = runRender({"bad.zarr", "bad.png"}, folder);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(
        bad.errors.find("'bad.zarr/.zattrs' has no multiscale image in \"multiscales\"."), std::string::npos)
        << bad.errors;
    EXPECT_FALSE(fs::exists(folder + "/bad.png"));
    removeRenderLogs(folder);
}

// --hostmemory bounds the read as the viewer's -hostmemory does: a coarser level is drawn.
TEST(StoreRender, TheHostMemoryOptionChoosesTheLevel)
{
    const TempFolder temp("kestrane-store-hostmemory");
    const std::string folder = temp.path().string();
    writeHeadAndStore(folder, 80, 80, 40);
    const RenderResult run = runRender({"head.zarr", "head.png", "--size", "64x64", "--hostmemory", "1"}, folder);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("- Reading level 1 of the store: level 0 (80 x 80 x 40) would take 1 MB while read, "
                              "more than the 1 MB of host memory."),
        std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(folder + "/head.png"));
    removeRenderLogs(folder);
}
