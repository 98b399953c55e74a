// kestrane-import writing stores: python3-zarr reads every level back as the volume it was made
// from and its means (check_written_store.py); a scan's store holds what its ".dat" holds; a
// store converts back to the same ".dat"; outputs that are no store are kept.
#include "tests/support/temp_folder.h"
#include "tests/zarr/import_run.h"
#include "tools/scan_files.h"
#include "tools/volume_shapes.h"
#include "zarr/zarr_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool pythonAgrees(const fs::path& store, const fs::path& dat)
{
    const std::string command = "/usr/bin/python3 '" KESTRANE_SOURCE_DIR
                                "/tests/zarr/check_written_store.py' '" +
        store.string() + "' '" + dat.string() + "'";
    return std::system(command.c_str()) == 0;
}

}   // namespace

// Sizes that cross chunks unevenly, odd axes, an axis that stops halving at 2.
TEST(StoreWrite, PythonReadsEveryLevelAsTheVolumeAndItsMeans)
{
    const std::array<int, 3> sizes[] = {{70, 33, 131}, {130, 3, 66}, {5, 200, 9}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        TempFolder folder("store_write");
        const fs::path dat = folder / "head.dat", store = folder / "head.zarr";
        ASSERT_TRUE(writeShapeFile(dat.string(), VolumeShape::Demo, size[0], size[1], size[2]));
        const ImportRun run = runImport({dat.string(), store.string()});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("- Wrote '" + store.string() + "'"), std::string::npos) << run.output;
        EXPECT_TRUE(pythonAgrees(store, dat));
        EXPECT_TRUE(fs::is_directory(store / "0"));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
            2);   // nothing partial
    }
}

// A scan into a store and into a ".dat": the same samples; the store back into a ".dat": the
// same file, side file included.
TEST(StoreWrite, AScanStoreHoldsItsVolumeAndConvertsBackToTheSameFiles)
{
    TempFolder folder("store_scan");
    const fs::path scan = folder / "head.nii.gz";
    writeNiftiFile(scan.string(), makeHeadScan(40, 48, 36, {0.9, 0.8, 1.1}));
    ASSERT_EQ(runImport({scan.string(), (folder / "direct.dat").string()}).status, 0);
    const ImportRun toStore = runImport({scan.string(), (folder / "head.zarr").string()});
    ASSERT_EQ(toStore.status, 0) << toStore.output;
    EXPECT_TRUE(pythonAgrees(folder / "head.zarr", folder / "direct.dat"));
    const ImportRun back = runImport({(folder / "head.zarr").string(), (folder / "back.dat").string()});
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(fileBytes(folder / "back.dat"), fileBytes(folder / "direct.dat"));
    EXPECT_EQ(fileBytes(folder / "back.ini"), fileBytes(folder / "direct.ini"));
}

// make_demo_volume --size and --sparse write the same head as a store as they write as a ".dat".
TEST(StoreWrite, TheGeneratorWritesItsHeadAsAStore)
{
    TempFolder folder("store_generator");
    for (const char* kind : {"--size", "--sparse"}) {
        for (const char* name : {"head.dat", "head.zarr"}) {
            const std::string command = std::string("'") + KESTRANE_DEMO_VOLUME_EXECUTABLE + "' " + kind +
                " 45 52 38 '" + (folder / name).string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << kind << " " << name;
        }
        EXPECT_TRUE(pythonAgrees(folder / "head.zarr", folder / "head.dat")) << kind;
        EXPECT_DOUBLE_EQ(openZarrStore((folder / "head.zarr").string()).levels[0].scale[2], 0.85 * 316 / 38);
    }
}

TEST(StoreWrite, AnOutputThatIsNoStoreIsKept)
{
    TempFolder folder("store_kept");
    const fs::path dat = folder / "head.dat";
    ASSERT_TRUE(writeShapeFile(dat.string(), VolumeShape::Ball, 8, 8, 8));
    fs::create_directory(folder / "photos.zarr");
    std::ofstream(folder / "photos.zarr" / "holiday.jpg") << "x";
    std::ofstream(folder / "file.zarr") << "x";
    const std::pair<const char*, const char*> cases[] = {
        {"photos.zarr", "is a folder that holds no store: it is left as it is."},
        {"file.zarr", "is a file, not a store: it is left as it is."}};
    for (const auto& [name, message] : cases) {
        const ImportRun run = runImport({dat.string(), (folder / name).string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::exists(folder / "photos.zarr" / "holiday.jpg"));
    EXPECT_EQ(fileBytes(folder / "file.zarr"), "x");
    // A store is replaced by a new one.
    ASSERT_EQ(runImport({dat.string(), (folder / "ball.zarr").string()}).status, 0);
    ASSERT_TRUE(writeShapeFile(dat.string(), VolumeShape::Ball, 8, 8, 12));
    ASSERT_EQ(runImport({dat.string(), (folder / "ball.zarr").string()}).status, 0);
    EXPECT_EQ(openZarrStore((folder / "ball.zarr").string()).levels[0].array.shape,
        (std::array<int64_t, 3>{8, 8, 12}));
}
