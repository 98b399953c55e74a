// The brick cache: bricks read in the background in the order wanted, the host memory they take
// kept under the budget by evicting the least recently used, empty bricks never read, failed
// reads said once; and a small store read through a cache far smaller than the store.
#include "bricks/brick_cache.h"
#include "bricks/wanted_bricks.h"
#include "import/store_bricks.h"
#include "import/store_writer.h"
#include "tests/support/temp_folder.h"
#include "volume/texels.h"
#include "zarr/zarr_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// A level's value at a voxel, easy to check: x + 7 y + 13 z, within 12 bits.
uint16_t valueAt(int64_t x, int64_t y, int64_t z) { return uint16_t((x + 7 * y + 13 * z) % 4096); }

struct CountingSource {
    std::atomic<int> reads{0};
    BrickSource source(const std::array<int64_t, 3>& shape)
    {
        BrickSource s;
        s.levelShapes = {shape};
        s.read = [this](const BrickKey& key, const BrickBox& box) {
            if (key.index[0] == 3)
                throw std::runtime_error("brick 3 cannot be read");
            ++reads;
            std::vector<uint16_t> samples;
            for (int64_t z = 0; z < box.extent[2]; ++z)
                for (int64_t y = 0; y < box.extent[1]; ++y)
                    for (int64_t x = 0; x < box.extent[0]; ++x)
                        samples.push_back(valueAt(box.first[0] + x, box.first[1] + y, box.first[2] + z));
            return samples;
        };
        s.empty = [](const BrickKey& key) { return key.index[1] == 1; };
        return s;
    }
};

BrickKey brick(int64_t x, int64_t y = 0) { return {0, {x, y, 0}}; }

}   // namespace

TEST(BrickCache, BoxesCarryABorderCutAtTheLevelsEdges)
{
    const std::array<int64_t, 3> shape{150, 64, 1};
    EXPECT_EQ(brickCountOf(shape), (std::array<int64_t, 3>{3, 1, 1}));
    const struct {
        int64_t x;
        int64_t first, extent;
    } cases[] = {{0, 0, 65}, {1, 63, 66}, {2, 127, 23}};
    for (const auto& c : cases) {
        const BrickBox box = brickBoxOf(brick(c.x), shape);
        EXPECT_EQ(box.first[0], c.first) << c.x;
        EXPECT_EQ(box.extent[0], c.extent) << c.x;
        EXPECT_EQ(box.extent[1], 64) << c.x;
        EXPECT_EQ(box.extent[2], 1) << c.x;
    }
}

// A budget of two full bricks: the third read evicts the one used least recently, the one
// found again stays; empty bricks and failed ones are never resident, and never read again.
TEST(BrickCache, TheLeastRecentlyUsedGoWhenTheBudgetIsFull)
{
    CountingSource counting;
    BrickCache cache(counting.source({64 * 8, 128, 64}), 2 * BrickCache::fullBrickBytes(), 2);
    cache.want({brick(0), brick(1)});
    cache.waitUntilSettled();
    ASSERT_TRUE(cache.find(brick(0)));   // now the most recently used
    cache.want({brick(2)});
    cache.waitUntilSettled();
    EXPECT_TRUE(cache.find(brick(0)));
    EXPECT_FALSE(cache.find(brick(1)));
    const std::shared_ptr<const Brick> two = cache.find(brick(2));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->samples.front(), valueAt(127, 0, 0));   // the border voxel before the brick
    EXPECT_EQ(two->low, valueAt(127, 0, 0));
    cache.want({brick(3), brick(0, 1), brick(2)});
    cache.waitUntilSettled();
    cache.want({brick(3), brick(0, 1)});
    cache.waitUntilSettled();
    const BrickCache::Figures figures = cache.figures();
    EXPECT_EQ(counting.reads, 3);
    EXPECT_EQ(figures.reads, 3u);
    EXPECT_EQ(figures.evictions, 1u);
    EXPECT_EQ(figures.emptySkipped, 1u);
    ASSERT_EQ(figures.failures.size(), 1u);
    EXPECT_EQ(figures.failures[0], "brick 3 cannot be read");
    EXPECT_LE(figures.residentBytes, 2 * BrickCache::fullBrickBytes());
    EXPECT_EQ(figures.waiting, 0u);
}

// More bricks wanted than the budget holds: the most wanted are read, the rest never asked for.
TEST(BrickCache, TheWantedListIsCutToTheBudget)
{
    CountingSource counting;
    BrickCache cache(counting.source({64 * 8, 64, 64}), 2 * BrickCache::fullBrickBytes(), 1);
    cache.want({brick(5), brick(4), brick(2), brick(1), brick(0)});
    cache.waitUntilSettled();
    EXPECT_EQ(counting.reads, 2);
    EXPECT_TRUE(cache.find(brick(5)) && cache.find(brick(4)));
}

// A store of 3 x 3 x 2 bricks read through a cache of four: every brick, once read, holds the
// texels of the store's level at its voxels, and the resident bricks stay within the budget.
// A corner of 128^3 is never stored (all 0): the two bricks within it are never read.
TEST(BrickCache, AStoreReadThroughASmallCacheStaysRightAndBounded)
{
    const TempFolder folder("bricks_store");
    const std::array<int64_t, 3> size{192, 192, 128};
    StoreDescription description;
    description.size = size;
    {
        StoreWriter writer((folder.path() / "field.zarr").string(), description);
        std::vector<uint16_t> slice(size_t(size[0] * size[1]));
        for (int64_t z = 0; z < size[2]; ++z) {
            for (int64_t y = 0; y < size[1]; ++y)
                for (int64_t x = 0; x < size[0]; ++x)
                    slice[size_t(y * size[0] + x)] = x < 128 && y < 128 && z < 128 ? 0 : valueAt(x, y, z);
            writer.addSlice(slice.data());
        }
        writer.finish();
    }
    const ZarrStore store = openZarrStore((folder.path() / "field.zarr").string());
    const size_t budget = 4 * BrickCache::fullBrickBytes();
    BrickCache cache(storeBrickSource(store, true, IntensityWindow()), budget, 3);
    size_t checked = 0;
    for (int64_t z = 0; z < 2; ++z)
        for (int64_t y = 0; y < 3; ++y)
            for (int64_t x = 0; x < 3; ++x) {
                const BrickKey key{0, {x, y, z}};
                cache.want({key});
                cache.waitUntilSettled();
                EXPECT_LE(cache.figures().residentBytes, budget);
                const std::shared_ptr<const Brick> found = cache.find(key);
                const BrickBox expected = brickBoxOf(key, size);
                bool inTheHole = true;   // the box, border and all, within the chunks never stored
                for (size_t axis = 0; axis < 3; ++axis)
                    inTheHole = inTheHole && expected.first[axis] + expected.extent[axis] <= 128;
                if (inTheHole) {
                    EXPECT_FALSE(found) << "an empty brick is never read: " << x << " " << y << " " << z;
                    continue;
                }
                ASSERT_TRUE(found) << x << " " << y << " " << z;
                const BrickBox& box = found->box;
                size_t i = 0;
                for (int64_t k = 0; k < box.extent[2]; ++k)
                    for (int64_t j = 0; j < box.extent[1]; ++j)
                        for (int64_t n = 0; n < box.extent[0]; ++n, ++i) {
                            const int64_t vx = box.first[0] + n, vy = box.first[1] + j, vz = box.first[2] + k;
                            const uint16_t sample =
                                vx < 128 && vy < 128 && vz < 128 ? uint16_t(0) : std::min<uint16_t>(valueAt(vx, vy, vz), 4095);
                            ASSERT_EQ(found->samples[i], texelOfSample(sample)) << vx << " " << vy << " " << vz;
                        }
                ++checked;
            }
    EXPECT_EQ(checked, 16u);
    const BrickCache::Figures figures = cache.figures();
    EXPECT_EQ(figures.reads, 16u);
    EXPECT_EQ(figures.emptySkipped, 2u);
    EXPECT_EQ(figures.evictions, 12u);
    EXPECT_EQ(figures.residentBricks, 4u);
}

// The camera's wanted list: near the eye the finest level, farther coarser ones, nothing
// behind the eye, the nearest first.
TEST(WantedBricks, FinerNearTheEyeNothingBehindItNearestFirst)
{
    // Levels of 1024, 512, 256 and 128 voxels along x (one brick across y and z).
    const std::vector<std::array<int64_t, 3>> shapes = {{1024, 64, 64}, {512, 64, 64}, {256, 64, 64}, {128, 64, 64}};
    BrickView view;
    view.eye = {-10.0, 32.0, 32.0};   // just before x = 0, looking along +x
    view.pixelsPerRadian = 100.0;
    // Clip space of a view along +x: clip x = y - 32, clip y = z - 32, clip w = depth; clip z
    // keeps everything from 0 to the far side within -w to w.
    view.clipOfVoxel = {0, 0, 1, 1, /**/ 1, 0, 0, 0, /**/ 0, 1, 0, 0, /**/ -32, -32, 10, 10};
    const std::vector<BrickKey> wanted = wantedBricks(shapes, 3, 0, view, 1000);
    ASSERT_FALSE(wanted.empty());
    EXPECT_EQ(wanted.front().level, 0);
    EXPECT_EQ(wanted.front().index[0], 0);
    int previousLevel = 0;
    for (const BrickKey& key : wanted) {
        EXPECT_GE(key.level, previousLevel) << "farther bricks are never finer";
        EXPECT_LT(key.level, 3) << "the coarsest level is resident whole";
        previousLevel = key.level;
    }
    EXPECT_EQ(wanted.back().level, 2);
    // Turned away from the volume (looking along -x): nothing is wanted.
    view.clipOfVoxel[2] = -1;
    view.clipOfVoxel[3] = -1;
    view.clipOfVoxel[14] = -10;
    view.clipOfVoxel[15] = -10;
    EXPECT_TRUE(wantedBricks(shapes, 3, 0, view, 1000).empty());
    EXPECT_EQ(wantedBricks(shapes, 3, 0, view, 0).size(), 0u);
}
