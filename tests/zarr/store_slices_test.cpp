// The slice view's full-resolution slices of a store loaded at a coarser level, under a small
// host memory: put together from a cache of level 0's bricks that holds a quarter of it, they
// are the level's voxels in every direction while the cache evicts the bricks of slices left
// behind and never holds more than its budget.
#include "import/store_writer.h"
#include "import/zarr_volume.h"
#include "tests/support/store_load.h"
#include "tests/support/temp_folder.h"
#include "volume/texels.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

const std::array<int64_t, 3> fieldSize{256, 256, 192};

// x + 7 y + 13 z within 12 bits, and a corner of 128^3 left 0 (its chunks never stored).
uint16_t fieldAt(int64_t x, int64_t y, int64_t z)
{
    if (x < 128 && y < 128 && z < 128)
        return 0;
    return uint16_t((x + 7 * y + 13 * z) % 4096);
}

void writeField(const std::string& path)
{
    StoreDescription description;
    description.size = fieldSize;
    StoreWriter writer(path, description);
    std::vector<uint16_t> slice(size_t(fieldSize[0] * fieldSize[1]));
    for (int64_t z = 0; z < fieldSize[2]; ++z) {
        for (int64_t y = 0; y < fieldSize[1]; ++y)
            for (int64_t x = 0; x < fieldSize[0]; ++x)
                slice[size_t(y * fieldSize[0] + x)] = fieldAt(x, y, z);
        writer.addSlice(slice.data());
    }
    writer.finish();
}

// Whether the two slices from first across axis hold the field's texels; the first wrong one said.
::testing::AssertionResult holdTheField(const std::vector<uint16_t>& texels, int axis, int64_t first)
{
    std::array<int64_t, 3> extent = fieldSize;
    extent[size_t(axis)] = 2;
    if (texels.size() != size_t(extent[0] * extent[1] * extent[2]))
        return ::testing::AssertionFailure() << texels.size() << " texels";
    size_t i = 0;
    for (int64_t k = 0; k < extent[2]; ++k)
        for (int64_t j = 0; j < extent[1]; ++j)
            for (int64_t n = 0; n < extent[0]; ++n, ++i) {
                std::array<int64_t, 3> at{n, j, k};
                at[size_t(axis)] += first;
                if (texels[i] != texelOfSample(fieldAt(at[0], at[1], at[2])))
                    return ::testing::AssertionFailure() << "at " << at[0] << " " << at[1] << " " << at[2];
            }
    return ::testing::AssertionSuccess();
}

}   // namespace

TEST(StoreSlices, ASmallHostMemoryEvictsBricksAndTheSlicesStayRight)
{
    const TempFolder folder("store_slices");
    const std::string path = (folder.path() / "field.zarr").string();
    writeField(path);
    Volume volume;
    SamplePassOutputs outputs;
    std::string error;
    // Level 0 would take 72 MB while read: level 1 is read.
    ASSERT_TRUE(readStoreWithin(path, size_t(1) << 30, size_t(64) << 20, volume, outputs, error)) << error;
    EXPECT_EQ(loadedStoreLevel, 1);
    const FinerVolume& finer = outputs.finer;
    ASSERT_TRUE(finer.twoSlices && finer.cachedBytes);
    EXPECT_EQ(finer.cacheBudget, size_t(16) << 20);
    // The 4 x 4 x 3 bricks less the 8 of the corner: 20 MB, past the budget.
    const size_t storedBricks = 4 * 4 * 3 - 8;
    ASSERT_GT(storedBricks * 64 * 64 * 64 * sizeof(uint16_t), finer.cacheBudget);
    size_t largest = 0;
    // Every layer of bricks across every axis, then the first ones again (evicted by then).
    const std::vector<int64_t> firsts = {0, 40, 63, 64, 100, 127, 128, 150, 180, 190, 0, 63};
    for (int axis = 0; axis < 3; ++axis)
        for (int64_t first : firsts) {
            if (first + 2 > fieldSize[size_t(axis)])
                continue;
            SCOPED_TRACE("axis " + std::to_string(axis) + " from " + std::to_string(first));
            EXPECT_TRUE(holdTheField(finer.twoSlices(axis, int(first)), axis, first));
            EXPECT_LE(finer.cachedBytes(), finer.cacheBudget);
            largest = std::max(largest, finer.cachedBytes());
        }
    EXPECT_GT(largest, finer.cacheBudget / 2);
}
