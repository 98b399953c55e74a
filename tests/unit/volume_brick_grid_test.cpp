#include "volume/brick_grid.h"
#include "volume/volume.h"

#include "tests/support/test_volumes.h"
#include "volume/volume_bricks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(BrickGrid, LevelsAreRoundedOutwardsAndZeroStaysZero)
{
    struct Case {
        float value;
        int lower, upper;
    } cases[] = {
        {0.0f, 0, 0},
        {1.0f, 254, 255},
        {0.5f, 127, 128},
        {100.0f / 255, 99, 101},
        {1e-6f, 0, 1},   // not zero: an X-ray must not pass over it
        {-0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowerLevel(c.value), c.lower) << c.value;
        EXPECT_EQ(upperLevel(c.value), c.upper) << c.value;
        EXPECT_LE(lowerLevel(c.value) / 255.0f, std::max(c.value, 0.0f));
        EXPECT_GE(upperLevel(c.value) / 255.0f, std::min(c.value, 1.0f));
    }
}

TEST(BrickGrid, ABrickSeesOneVoxelBeyondEachOfItsFaces)
{
    // One bright voxel on the face between bricks 0 and 1 along x (voxel 8 is brick 1's first):
    // filtering blends it into brick 0's last half voxel too.
    Volume volume =
        makeVolume(24, 16, 16, [](int x, int y, int z) { return x == 8 && y == 3 && z == 3 ? 1.0f : 0.0f; });
    BrickGrid grid;
    computeBrickGrid(volume, grid);
    ASSERT_EQ(grid.countX, 3);
    ASSERT_EQ(grid.countY, 2);
    ASSERT_EQ(grid.countZ, 2);
    EXPECT_EQ(grid.at(0, 0, 0)[1], 255);   // brick 0 reaches voxel 8
    EXPECT_EQ(grid.at(1, 0, 0)[1], 255);
    EXPECT_EQ(grid.at(2, 0, 0)[1], 0);   // brick 2 starts at voxel 15
    EXPECT_EQ(grid.at(0, 1, 0)[1], 0);   // y 7 .. 15: voxel 3 is not among them
    EXPECT_EQ(grid.at(0, 0, 1)[1], 0);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(grid.at(x, y, z)[0], 0);
}

TEST(BrickGrid, PartialBricksAndTinyVolumesAreCovered)
{
    struct Case {
        int sx, sy, sz, bx, by, bz;
    } cases[] = {{1, 1, 1, 1, 1, 1}, {9, 8, 7, 2, 1, 1}, {17, 3, 33, 3, 1, 5}};
    for (const Case& c : cases) {
        Volume volume = makeVolume(c.sx, c.sy, c.sz, [&](int x, int y, int z) {
            return x == c.sx - 1 && y == c.sy - 1 && z == c.sz - 1 ? 0.5f : 0.25f;
        });
        BrickGrid grid;
        computeBrickGrid(volume, grid);
        ASSERT_EQ(grid.countX, c.bx);
        ASSERT_EQ(grid.countY, c.by);
        ASSERT_EQ(grid.countZ, c.bz);
        // The far corner voxel lands in the last brick; every brick reaches at least one 0.25.
        const bool single = c.sx * c.sy * c.sz == 1;
        EXPECT_EQ(grid.at(c.bx - 1, c.by - 1, c.bz - 1)[1], upperLevel(0.5f)) << c.sx;
        EXPECT_EQ(grid.at(0, 0, 0)[0], lowerLevel(single ? 0.5f : 0.25f)) << c.sx;
    }
}

TEST(BrickGrid, LayersComputedApartEqualTheWholeGrid)
{
    Volume volume = makeVolume(
        20, 12, 40, [](int x, int y, int z) { return float((x * 7 + y * 3 + z * z) % 11) / 10.0f; });
    BrickGrid whole;
    computeBrickGrid(volume, whole);
    BrickGrid pieces;
    resizeBrickGrid(pieces, volume);
    for (int layer = pieces.countZ - 1; layer >= 0; layer -= 2)
        computeBrickLayers(volume, pieces, layer - 1, layer + 1);
    computeCoarseCells(pieces);
    EXPECT_EQ(pieces.levels, whole.levels);
}

TEST(BrickGrid, CoarseCellsHoldTheRangeOfTheirBricks)
{
    // 40 voxels: 5 bricks per axis, coarse cells of bricks 0..3 and 4.
    Volume volume = makeVolume(40, 40, 40, [](int x, int y, int z) {
        if (x == 2 && y == 2 && z == 2)
            return 0.8f;
        return x >= 36 && y >= 36 && z >= 36 ? 0.3f : 0.1f;
    });
    BrickGrid grid;
    computeBrickGrid(volume, grid);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(grid.at(b, b, b)[2], lowerLevel(0.1f));
        EXPECT_EQ(grid.at(b, b, b)[3], upperLevel(0.8f));
    }
    EXPECT_EQ(grid.at(1, 1, 1)[1], upperLevel(0.1f));
    EXPECT_EQ(grid.at(4, 4, 4)[2], lowerLevel(0.1f));   // reaches voxel 31's value, 0.1
    EXPECT_EQ(grid.at(4, 4, 4)[3], upperLevel(0.3f));
}

TEST(BrickGrid, TheHalfLevelsBricksReachTwoOfItsVoxelsBeyondThem)
{
    // A half level of 24 x 16 x 16 voxels (3 x 2 x 2 bricks) at 0.2 with one bright voxel in
    // brick 1 along x: brick 2 (voxels 16 on) reaches it from voxel 14 on, brick 0 to voxel 9.
    const struct {
        int brightX;
        bool seenByBrick0, seenByBrick2;
    } cases[] = {{14, false, true}, {13, false, false}, {9, true, false}, {10, false, false}};
    for (const auto& c : cases) {
        const Volume half = makeVolume(24, 16, 16, [&](int x, int y, int z) {
            return x == c.brightX && y == 4 && z == 4 ? 0.9f : 0.2f;
        });
        BrickGrid grid;
        computeBrickGrid(makeVolume(48, 32, 32, [](int, int, int) { return 0.5f; }), grid);
        const std::vector<uint8_t> voxels = grid.levels;
        computeHalfLevelBrickGrid(half, grid);
        EXPECT_EQ(grid.levels, voxels);   // the voxels' own grid stays
        ASSERT_TRUE(grid.halfLevel);
        const BrickGrid& level = *grid.halfLevel;
        ASSERT_EQ(level.countX, 3);
        ASSERT_EQ(level.countY, 2);
        ASSERT_EQ(level.countZ, 2);
        const uint8_t bright = upperLevel(0.9f), plain = upperLevel(0.2f);
        EXPECT_EQ(level.at(1, 0, 0)[1], bright) << c.brightX;
        EXPECT_EQ(level.at(0, 0, 0)[1], c.seenByBrick0 ? bright : plain) << c.brightX;
        EXPECT_EQ(level.at(2, 0, 0)[1], c.seenByBrick2 ? bright : plain) << c.brightX;
        EXPECT_EQ(level.at(2, 1, 1)[3], bright) << c.brightX;   // the coarse cell holds them all
        computeBrickGrid(half, grid);
        EXPECT_FALSE(grid.halfLevel) << "a grid made anew has no half level of an older one";
    }
}

}   // namespace
