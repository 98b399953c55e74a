// Pictures larger than the largest render target are cut into tiles that cover every pixel
// once, each with its share of the one view.
#include "offscreen/tile_plan.h"

#include <gtest/gtest.h>

namespace {

// Checks how a large picture is cut up and put together again. planTiles gives the tiles with
// their fractions of the view, partOfView turns such a fraction into projection bounds, and
// placeTile copies a tile's pixels to their place in the picture. planBands first cuts the picture
// into bands and then each band into tiles. The last test checks the memory counted for this.
struct PlanCase {
    int width, height, tileWidth, tileHeight;
    // Columns times rows, each rounded up: 333 x 251 in tiles of 64 gives 6 * 4 = 24.
    size_t tiles;
};

TEST(TilePlan, TilesCoverEveryPixelOnceWithTheirShareOfTheView)
{
    const PlanCase cases[] = {
        {704, 700, 4096, 4096, 1}, {7680, 4320, 4096, 4096, 4}, {333, 251, 64, 64, 24}, {64, 64, 64, 64, 1},
        {65, 1, 64, 64, 2}};
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<Tile> tiles = planTiles(c.width, c.height, {c.tileWidth, c.tileHeight});
        ASSERT_EQ(tiles.size(), c.tiles);
        // One counter for each pixel: 0 at the end would be a gap, 2 an overlap.
        std::vector<int> covered(size_t(c.width) * c.height, 0);
        for (const Tile& t : tiles) {
            EXPECT_LE(t.width, c.tileWidth);
            EXPECT_LE(t.height, c.tileHeight);
            // The shares run from 0 to 1 over the whole picture. For 65 x 1 the second tile goes
            // from 64/65 to 1.
            EXPECT_DOUBLE_EQ(t.part.left, double(t.x) / c.width);
            EXPECT_DOUBLE_EQ(t.part.right, double(t.x + t.width) / c.width);
            EXPECT_DOUBLE_EQ(t.part.bottom, double(t.y) / c.height);
            EXPECT_DOUBLE_EQ(t.part.top, double(t.y + t.height) / c.height);
            for (int y = t.y; y < t.y + t.height; ++y)
                for (int x = t.x; x < t.x + t.width; ++x)
                    ++covered[size_t(y) * c.width + x];
        }
        for (int count : covered)
            ASSERT_EQ(count, 1);
        // The first tile is the largest, which the surface is made for.
        EXPECT_EQ(tiles.front().width, std::min(c.width, c.tileWidth));
        EXPECT_EQ(tiles.front().height, std::min(c.height, c.tileHeight));
    }
}

TEST(TilePlan, OneTileIsTheWholeViewExactly)
{
    const std::vector<Tile> tiles = planTiles(704, 700, {4096, 4096});
    ASSERT_EQ(tiles.size(), 1u);
    const ProjectionBounds whole = partOfView(-0.7, 0.7, -0.7f / 3, 0.1, tiles[0].part);
    // Compared exactly, not nearly: a picture of one tile must get the very bounds it would have
    // without tiling, with no rounding from the scaling.
    EXPECT_EQ(whole.left, -0.7);
    EXPECT_EQ(whole.right, 0.7);
    EXPECT_EQ(whole.bottom, -0.7f / 3);
    EXPECT_EQ(whole.top, 0.1);
}

TEST(TilePlan, PlacedTilesAssembleThePicture)
{
    // Tiles of 2 x 2 do not divide 5 x 3, so the last column is one pixel wide and the last row
    // one high.
    const int width = 5, height = 3;
    std::vector<unsigned char> picture(size_t(width) * height * 4, 0);
    for (const Tile& tile : planTiles(width, height, {2, 2})) {
        std::vector<unsigned char> pixels;
        for (int y = tile.y; y < tile.y + tile.height; ++y)
            for (int x = tile.x; x < tile.x + tile.width; ++x)
                pixels.insert(pixels.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7, 255});
        placeTile(tile, pixels, width, picture);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &picture[(size_t(y) * width + x) * 4];
            EXPECT_EQ(p[0], x);
            EXPECT_EQ(p[1], y);
        }
}

// Bands hold their tiles, and each tile's share of the view is of the whole picture.
TEST(TilePlan, BandsAreCutIntoTilesOfTheWholeView)
{
    // 40000 is cut into bands of 16384, 16384 and 7232. The middle one holds 16384 / 4096 = 4
    // tiles in a single row, as 3000 is less than 4096.
    const std::vector<Band> bands = planBands(40000, 3000, {16384, 16384}, {4096, 4096});
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[1].area.x, 16384);
    EXPECT_EQ(bands[2].area.width, 40000 - 2 * 16384);
    ASSERT_EQ(bands[1].tiles.size(), 4u);
    const Tile& first = bands[1].tiles[0];
    EXPECT_EQ(first.x, 16384);
    EXPECT_EQ(first.width, 4096);
    // Divided by the picture's 40000, not by the band's 16384; otherwise each band would show the
    // whole view again.
    EXPECT_DOUBLE_EQ(first.part.left, 16384.0 / 40000);
    EXPECT_DOUBLE_EQ(first.part.right, 20480.0 / 40000);
    EXPECT_EQ(bands[2].tiles.back().x + bands[2].tiles.back().width, 40000);
    EXPECT_EQ(largestTileOf(bands).width, 4096);
    // The height is that of the tiles really planned, not the 4096 allowed.
    EXPECT_EQ(largestTileOf(bands).height, 3000);
    EXPECT_EQ(planBands(704, 700, {16384, 16384}, {64, 64}).size(), 1u);
}

TEST(TilePlan, MemoryIsThePictureTwiceTheSurfaceAndTheExitImages)
{
    EXPECT_EQ(pictureBytes(7680, 4320), 7680ull * 4320 * 4);
    // At 4 bytes a pixel the picture takes 4000, the 50 x 10 area 2000 and the 100 x 10 area 4000;
    // the sum is doubled to 20000.
    EXPECT_EQ(pictureMemoryBytes(100, 10, {50, 10}, {100, 10}), 2 * (4000ull + 2000ull + 4000ull));
    // 40000000000 bytes, more than 32 bits hold, so the product has to be formed in a wider type.
    EXPECT_GT(pictureBytes(100000, 100000), largestPictureBytes);
}

}   // namespace
