// An OME-Zarr store opened with -datafile: the finest level that the texture budget takes is
// read whole, the console and the status line say which, and the ray-cast picture is the one
// of the ".dat" it was made from, shown at the same level, within a grey level: a store of
// python3-zarr's and one of kestrane-import's.
#include "tests/system/panel_test_support.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using panel_test::PanelRun;

// python3-zarr's store of the ".dat" samples, one level in chunks of 32^3, marked as 12-bit.
std::string pythonStoreCommand(const std::string& dat, const std::string& store)
{
    const std::string script = "import numpy as np, zarr, numcodecs\n"
                               "d = np.fromfile('" +
        dat +
        "', dtype='<u2')\n"
        "x, y, z = (int(n) for n in d[:3])\n"
        "g = zarr.open_group('" +
        store +
        "', mode='w')\n"
        "g.create_dataset('0', data=d[3:].reshape(z, y, x), chunks=(32, 32, 32), "
        "compressor=numcodecs.Blosc('zstd', 3))\n"
        "g.attrs['multiscales'] = [{'version': '0.4', 'datasets': [{'path': '0'}]}]\n"
        "g.attrs['kestrane'] = {'samples': '12-bit'}\n";
    std::ofstream(store + ".py") << script;
    return "/usr/bin/python3 '" + store + ".py'";
}

struct ViewerRun {
    std::vector<unsigned char> slice;     // the slice view's render area below the status line, z 41
    std::vector<unsigned char> picture;   // the ray-cast render area below the status line
    bool statusSaysSo = false;
    std::string output, errors;
};

// Waits until the console or the error stream has text.
bool saidOnEither(AppRun& app, const std::string& text)
{
    for (int i = 0; i < 300; ++i) {
        if (app.output().find(text) != std::string::npos || app.errors().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The viewer on the files, the ray-cast picture taken once the console says ready (and a
// variable set in its environment, when given).
ViewerRun rayCast(const std::vector<std::string>& arguments, const std::string& status,
    const std::string& ready = "- Entering main loop", const std::pair<std::string, std::string>& variable = {},
    const std::function<void(AppRun&)>& beforeStart = {})
{
    AppRun app(arguments, false);
    if (!variable.first.empty())
        app.setEnvironment(variable.first, variable.second);
    EXPECT_TRUE(writeShapeFile(app.path("head.dat"), VolumeShape::Demo, 128, 128, 96));
    EXPECT_EQ(std::system(pythonStoreCommand(app.path("head.dat"), app.path("python.zarr")).c_str()), 0);
    const std::string import = std::string("'") + KESTRANE_IMPORT_EXECUTABLE + "' '" + app.path("head.dat") +
        "' '" + app.path("head.zarr") + "' >/dev/null";
    EXPECT_EQ(std::system(import.c_str()), 0);
    if (beforeStart)
        beforeStart(app);
    app.start();
    EXPECT_TRUE(saidOnEither(app, ready));
    app.settle();
    PanelRun panel{app};
    ViewerRun run;
    run.statusSaysSo = panel.statusShows(status);
    panel.typeInto("Nr.:", "41");   // between two slices of level 1: only level 0 has it
    run.slice = panel_test::renderAreaBelowStatus(panel.capture(), panel.renderLeft());
    panel.click("Volume Rendering");
    run.picture = panel_test::renderAreaBelowStatus(panel.capture(), panel.renderLeft());
    run.output = app.output();
    run.errors = app.errors();
    return run;
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

size_t brightValues(const std::vector<unsigned char>& picture)
{
    return size_t(std::count_if(picture.begin(), picture.end(), [](unsigned char c) { return c > 40; }));
}

}   // namespace

TEST(StoreLoad, AStoreOfTheDatShowsTheDatsPicture)
{
    const ViewerRun dat = rayCast({"-datafile", "head.dat"}, "head.dat");
    const ViewerRun store = rayCast({"-datafile", "python.zarr"}, "python.zarr, store level 0");
    EXPECT_TRUE(store.statusSaysSo);
    EXPECT_NE(
        store.output.find("- OME-Zarr store, uint16, level 0 of 1: 128 x 128 x 96 samples of 1 x 1 x 1."),
        std::string::npos)
        << store.output;
    EXPECT_GT(brightValues(dat.picture), 10000u);
    EXPECT_EQ(largestDifference(store.picture, dat.picture), 0);
    EXPECT_EQ(store.slice, dat.slice);
}

// A level past what is read at once: the coarsest comes first, the finer one is read while the
// window draws and then replaces it; the view settles on the picture of the finer level loaded
// at once, its slices those of the finest level.
TEST(StoreLoad, ALargeLevelFollowsTheCoarsestAndTheViewSettlesOnIt)
{
    const ViewerRun atOnce = rayCast({"-datafile", "head.zarr"}, "head.zarr, store level 0");
    const ViewerRun coarseFirst = rayCast({"-datafile", "head.zarr"}, "head.zarr, store level 0",
        "- Level 0 of the store read.", {"KESTRANE_STORE_AT_ONCE", "1000"});
    EXPECT_TRUE(coarseFirst.statusSaysSo);
    const std::string& output = coarseFirst.output;
    const size_t first = output.find("- Level 1 of the store first; level 0 (128 x 128 x 96) is read while "
                                     "the window draws.");
    const size_t coarse = output.find("- OME-Zarr store, uint16, level 1 of 2");
    const size_t fine = output.find("- OME-Zarr store, uint16, level 0 of 2");
    ASSERT_NE(first, std::string::npos) << output;
    ASSERT_NE(fine, std::string::npos) << output;
    EXPECT_LT(first, coarse);
    EXPECT_LT(coarse, fine);
    EXPECT_GT(brightValues(atOnce.picture), 10000u);
    EXPECT_EQ(largestDifference(coarseFirst.picture, atOnce.picture), 0);
    EXPECT_EQ(coarseFirst.slice, atOnce.slice);
}

// A finer level that cannot be read: the error stream says why, and the coarsest level stays on
// screen as it was drawn, the slices of the broken chunk said and shown from it.
TEST(StoreLoad, AFinerLevelThatCannotBeReadLeavesTheCoarsest)
{
    const ViewerRun atLevel1 = rayCast({"-gpumemory", "1", "-datafile", "head.zarr"}, "head.zarr, store level 1");
    const auto breakAChunk = [](AppRun& app) { std::ofstream(app.path("head.zarr/0/0/0/0")) << "not blosc"; };
    const ViewerRun broken = rayCast({"-datafile", "head.zarr"}, "head.zarr, store level 1",
        "The coarser level stays.", {"KESTRANE_STORE_AT_ONCE", "1000"}, breakAChunk);
    EXPECT_TRUE(broken.statusSaysSo);
    EXPECT_NE(broken.errors.find("head.zarr/0/0/0/0"), std::string::npos) << broken.errors;
    EXPECT_GT(brightValues(broken.picture), 10000u);
    EXPECT_EQ(largestDifference(broken.picture, atLevel1.picture), 0);
}

// Two slices wider than the driver's largest 3D texture go into tiles of their own textures,
// each holding a voxel of its neighbours: the slice view draws what one texture draws, within a
// grey level (a pixel on a seam takes its texture coordinate from another quad). The tiles are
// forced to 40 voxels here, so that an x slice of the head is in 4 x 3 of them.
TEST(StoreLoad, SlicesPastTheLargestTextureAreDrawnInTilesAsInOne)
{
    const ViewerRun one = rayCast({"-gpumemory", "1", "-datafile", "head.zarr"}, "head.zarr, store level 1");
    const ViewerRun tiled = rayCast({"-gpumemory", "1", "-datafile", "head.zarr"}, "head.zarr, store level 1",
        "- Entering main loop", {"KESTRANE_SLICE_TILE", "40"});
    EXPECT_GT(brightValues(one.slice), 10000u);
    EXPECT_LE(largestDifference(tiled.slice, one.slice), 1);
    EXPECT_EQ(tiled.errors.find("OpenGL Error"), std::string::npos) << tiled.errors;
}

// With room for the 1/2 level only: the ".dat" is ray-cast at 1/2, and of the store (written
// by kestrane-import) level 1 is read; the pictures agree within a grey level (the store keeps
// the means rounded to 12 bits). The slice views show the full resolution, the store's read
// from its finest level as they are asked for.
TEST(StoreLoad, AStoreShowsTheLevelThatFitsAsTheDatShowsThatLevel)
{
    const ViewerRun dat =
        rayCast({"-gpumemory", "1", "-datafile", "head.dat"}, "head.dat, shown at 1/2 resolution");
    EXPECT_TRUE(dat.statusSaysSo);
    const ViewerRun store =
        rayCast({"-gpumemory", "1", "-datafile", "head.zarr"}, "head.zarr, store level 1");
    EXPECT_TRUE(store.statusSaysSo);
    EXPECT_NE(store.output.find("- OME-Zarr store, uint16, level 1 of 2: 64 x 64 x 48 samples of 2 x 2 x 2."),
        std::string::npos)
        << store.output;
    EXPECT_GT(brightValues(dat.picture), 10000u);
    EXPECT_LE(largestDifference(store.picture, dat.picture), 1);
    EXPECT_GT(brightValues(dat.slice), 10000u);
    EXPECT_EQ(store.slice, dat.slice);
}

// The level read is the finest within both budgets, and the console says which one the finer
// level is past: the texture budget (-gpumemory) or the host memory (-hostmemory; its read takes
// 6 bytes a voxel of uint16: as stored, converted, as texels). A value that is no number of
// megabytes is said and left out.
TEST(StoreLoad, TheBudgetsChooseTheLevelReadAndTheConsoleSaysWhy)
{
    struct Case {
        std::vector<std::string> budget;
        const char* status;
        const char* line;    // on the console
        const char* error;   // on the error stream
    } cases[] = {
        {{"-gpumemory", "1"}, "head.zarr, store level 1",
            "- Reading level 1 of the store: level 0 (128 x 128 x 96) would take 3 MB of textures, more than "
            "the 1 "
            "MB for them.\n",
            ""},
        {{"-hostmemory", "3"}, "head.zarr, store level 1",
            "- Reading level 1 of the store: level 0 (128 x 128 x 96) would take 9 MB while read, more than "
            "the 3 MB "
            "of host memory.\n",
            ""},
        {{"-hostmemory", "lots"}, "head.zarr, store level 0", "- OME-Zarr store, uint16, level 0 of 2",
            "+ -hostmemory takes the host memory for a store in MB, a whole number from 1 to 1073741824: "
            "'lots' is "
            "not one. The memory available now applies.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget[0] + " " + c.budget[1]);
        std::vector<std::string> arguments = c.budget;
        arguments.insert(arguments.end(), {"-datafile", "head.zarr"});
        const ViewerRun run = rayCast(arguments, c.status);
        EXPECT_TRUE(run.statusSaysSo);
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
}
