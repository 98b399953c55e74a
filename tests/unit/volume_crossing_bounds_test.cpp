#include "volume/brick_grid.h"
#include "volume/crossing_bounds.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include "tests/support/test_volumes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Every block's bounds against the densities of its reach worked out one by one, on a volume
// of uneven sizes (odd and even axes, a last block of one voxel): the largest density, and per
// axis the largest difference of neighbours along it (from every voxel of the reach to the
// next, which may lie one past it: the bound may only grow by it).
TEST(CrossingBounds, EachBlockHoldsTheLargestDensityAndSlopesWithinAVoxelOfIt)
{
    const Volume volume = makeVolume(9, 6, 5, [](int x, int y, int z) {
        return 0.5f + 0.5f * std::sin(1.7f * x + 2.3f * y * y + 0.9f * z * x);
    });
    const std::vector<uint8_t> bounds = crossingBoundLevels(volume);
    const int bx = crossingBoundBlocksFor(9), by = crossingBoundBlocksFor(6), bz = crossingBoundBlocksFor(5);
    ASSERT_EQ(bx, 5);
    ASSERT_EQ(by, 3);
    ASSERT_EQ(bz, 3);
    ASSERT_EQ(bounds.size(), size_t(4 * bx * by * bz));
    const int sizes[3] = {9, 6, 5};
    for (int k = 0; k < bz; ++k)
        for (int j = 0; j < by; ++j)
            for (int i = 0; i < bx; ++i) {
                const int block[3] = {i, j, k};
                auto first = [&](int axis) { return std::max(0, 2 * block[axis] - 1); };
                auto last = [&](int axis) { return std::min(sizes[axis] - 1, 2 * block[axis] + 3); };
                float largest = 0.0f, steepest[3] = {0.0f, 0.0f, 0.0f};
                for (int z = first(2); z <= last(2); ++z)
                    for (int y = first(1); y <= last(1); ++y)
                        for (int x = first(0); x <= last(0); ++x) {
                            const float d = volume.density(x, y, z);
                            largest = std::max(largest, d);
                            const int at[3] = {x, y, z};
                            for (int axis = 0; axis < 3; ++axis) {
                                int next[3] = {x, y, z};
                                next[axis] = at[axis] + 1;
                                if (next[axis] < sizes[axis])
                                    steepest[axis] = std::max(steepest[axis],
                                        std::abs(volume.density(next[0], next[1], next[2]) - d));
                            }
                        }
                const size_t at = 4 * ((size_t(k) * by + j) * bx + i);
                EXPECT_EQ(bounds[at], upperLevel(largest)) << i << " " << j << " " << k;
                // The differences are kept in steps of 1 / 65535 with a step to spare.
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_GE(bounds[at + 1 + axis], upperLevel(steepest[axis])) << i << " " << j << " " << k;
                    EXPECT_LE(bounds[at + 1 + axis], upperLevel(steepest[axis] + 2.0f / 65535)) << i << " " << j << " " << k;
                }
            }
}

}   // namespace
