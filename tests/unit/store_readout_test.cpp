// The pointer's readout of a store shown at a coarser level: the voxel and value of level 0
// under the pointer, where level 1's mean would hide a single bright voxel.
#include "app/slice_pointer.h"
#include "import/store_writer.h"
#include "import/zarr_volume.h"
#include "render/render_geometry.h"
#include "scene/overlay.h"
#include "tests/support/store_load.h"
#include "tests/support/temp_folder.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int side = 80;   // more than a chunk, so that the store has a level 1
constexpr int marked[3] = {5, 6, 7};
constexpr uint16_t markedValue = 4000;   // level 1's voxel over it: the mean 500

void writeMarkedStore(const std::string& path)
{
    StoreDescription description;
    description.size = {side, side, side};
    StoreWriter writer(path, description);
    std::vector<uint16_t> slice(size_t(side * side));
    for (int z = 0; z < side; ++z) {
        slice.assign(slice.size(), 0);
        if (z == marked[2])
            slice[size_t(marked[1] * side + marked[0])] = markedValue;
        writer.addSlice(slice.data());
    }
    writer.finish();
}

}   // namespace

TEST(StoreReadout, TellsLevelZerosVoxelAndValueUnderThePointer)
{
    const TempFolder folder("store_readout");
    const std::string path = (folder.path() / "marked.zarr").string();
    writeMarkedStore(path);
    Volume volume;
    SamplePassOutputs outputs;
    std::string error;
    // Level 0 takes 1000 KB of textures, level 1 125 KB.
    ASSERT_TRUE(readStoreWithin(path, 512 << 10, 0, volume, outputs, error)) << error;
    ASSERT_EQ(loadedStoreLevel, 1);
    const FinerVolume* finer = readoutFiner(outputs.finer);
    ASSERT_NE(finer, nullptr);

    // A z slice through the marked voxel, filling an 800-pixel view; the pixel over the voxel.
    const ProjectionExtent visible{-0.5f, 0.5f, -0.5f, 0.5f};
    const float position = (marked[2] + 0.5f) / side;
    const int x = 55, y = 735;
    int voxel[3];
    const VolumeGrid coarse = readoutGrid(volume, nullptr);
    ASSERT_TRUE(
        voxelUnderPointer(x, y, 800, 800, visible, computeSliceQuad(2, position, coarse), coarse, voxel));
    EXPECT_EQ(readoutWithOverlay(volume, SceneOverlay(), voxel), "Voxel 3, 4, 4: 500") << "level 1 alone";

    const VolumeGrid fine = readoutGrid(volume, finer);
    EXPECT_FLOAT_EQ(fine.counts[0] * fine.spacing[0], coarse.counts[0] * coarse.spacing[0])
        << "the same extent";
    ASSERT_TRUE(voxelUnderPointer(x, y, 800, 800, visible, computeSliceQuad(2, position, fine), fine, voxel));
    EXPECT_EQ(readoutWithOverlay(volume, SceneOverlay(), voxel, finer), "Voxel 6, 7, 8: 4000");
    const int beside[3] = {marked[0] + 1, marked[1], marked[2]};
    EXPECT_EQ(volumeReadout(volume, beside, finer), "Voxel 7, 7, 8: 0");
}
