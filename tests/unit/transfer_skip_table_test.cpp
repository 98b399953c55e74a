#include "transfer/skip_table.h"
#include "volume/brick_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 4096 RGBA texels, opaque (alpha 200) on the texel range [first, last], transparent elsewhere.
std::vector<uint8_t> tableOpaqueOn(int first, int last)
{
    std::vector<uint8_t> table(4096 * 4, 255);
    for (int i = 0; i < 4096; ++i)
        table[4 * i + 3] = i >= first && i <= last ? 200 : 0;
    return table;
}

TEST(SkipTable, RangeMaximumMatchesAPlainScan)
{
    std::vector<uint8_t> table(4096 * 4);
    for (int i = 0; i < 4096; ++i)
        table[4 * i + 3] = uint8_t((i * 37 + (i >> 5) * 11) % 251);
    const OpacityRangeMaximum ranges(table.data(), 4096);
    for (int first : {0, 1, 17, 1000, 4095})
        for (int length : {1, 2, 3, 64, 1000, 4096}) {
            const int last = std::min(4095, first + length - 1);
            uint8_t expected = 0;
            for (int i = first; i <= last; ++i)
                expected = std::max(expected, table[4 * i + 3]);
            EXPECT_EQ(ranges.largest(first, last), expected) << first << " " << last;
        }
    EXPECT_EQ(ranges.largest(-5, 0), table[3]);   // clamped to the table
    EXPECT_EQ(ranges.largest(4095, 9999), table[4 * 4095 + 3]);
}

TEST(SkipTable, ARangeIsTransparentOnlyWhenNoBlendedTexelShows)
{
    // Opaque texels 2048 .. 2100: densities from about 0.5 to 0.513.
    const std::vector<uint8_t> table = tableOpaqueOn(2048, 2100);
    const OpacityRangeMaximum ranges(table.data(), 4096);
    EXPECT_TRUE(ranges.transparentBetween(0, 0));
    EXPECT_FALSE(ranges.transparentBetween(128, 128));
    EXPECT_FALSE(ranges.transparentBetween(200, 100));   // an empty range is never passed over
    // Against every density of the levels' ranges: linear filtering blends texel
    // floor(d * 4096 - 0.5) and the one after it.
    auto showsOpacity = [](double d) {
        int below = int(std::floor(d * 4096 - 0.5));
        return (below >= 2047 && below <= 2100);
    };
    for (int lo = 0; lo < 256; lo += 3)
        for (int hi = lo; hi < 256; hi += 5) {
            bool expected = true;
            for (double d = lo / 255.0; d <= hi / 255.0 + 1e-9; d += 1.0 / 16384)
                expected = expected && !showsOpacity(d);
            EXPECT_EQ(ranges.transparentBetween(lo, hi), expected) << lo << " " << hi;
        }
}

TEST(SkipTable, TexelsCarryMaximaAndTransparencyOfBrickAndCell)
{
    BrickGrid grid;
    grid.countX = 2;
    grid.countY = grid.countZ = 1;
    // Brick 0 holds densities 0 .. 0.2, brick 1 0.45 .. 0.55; their coarse cell 0 .. 0.55.
    grid.levels = {0, 51, 0, 141, 114, 141, 0, 141};
    const std::vector<uint8_t> table = tableOpaqueOn(2048, 2100);
    EXPECT_EQ(
        computeSkipTexels(grid, table.data(), 4096), (std::vector<uint8_t>{51, 141, 255, 0, 141, 141, 0, 0}));
    const std::vector<uint8_t> clear = tableOpaqueOn(5000, 5000);
    EXPECT_EQ(computeSkipTexels(grid, clear.data(), 4096),
        (std::vector<uint8_t>{51, 141, 255, 255, 141, 141, 255, 255}));
}

}   // namespace
