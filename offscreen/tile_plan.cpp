/*
 * Cuts a picture into bands and tiles and puts the drawn tiles together again. planTiles lays a
 * grid over a rectangle; planBands uses it twice, for the bands and then inside each band, and
 * moves the inner tiles to picture coordinates. placeTile copies a finished tile to the place the
 * plan gave it. The other functions measure a plan or a picture's memory.
 */
#include "offscreen/tile_plan.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int bytesPerPixel = 4;

// Length 10 with largest 4 gives 0, 4 and 8. largest must be above 0 or the loop does not end;
// planTiles checks that first.
std::vector<int> cutStarts(int length, int largest)
{
    std::vector<int> starts;
    for (int start = 0; start < length; start += largest)
        starts.push_back(start);
    return starts;
}

}   // namespace

std::vector<Tile> planTiles(int width, int height, PixelSize largest)
{
    std::vector<Tile> tiles;
    if (width <= 0 || height <= 0 || largest.width <= 0 || largest.height <= 0)
        return tiles;
    for (int y : cutStarts(height, largest.height))
        for (int x : cutStarts(width, largest.width)) {
            Tile tile;
            tile.x = x;
            tile.y = y;
            // The last column takes what is left: for width 10 and largest 4 the tiles are 4, 4
            // and 2 wide.
            tile.width = std::min(largest.width, width - x);
            tile.height = std::min(largest.height, height - y);
            // Each edge is a whole pixel divided by the full size, so neighbouring tiles get
            // exactly the same fraction for their common edge.
            tile.part = {double(x) / width, double(y) / height, double(x + tile.width) / width,
                double(y + tile.height) / height};
            tiles.push_back(tile);
        }
    return tiles;
}

std::vector<Band> planBands(int width, int height, PixelSize largestImage, PixelSize largestTile)
{
    std::vector<Band> bands;
    for (const Tile& area : planTiles(width, height, largestImage)) {
        Band band{area, planTiles(area.width, area.height, largestTile)};
        for (Tile& tile : band.tiles) {
            // planTiles counted from the band's corner and gave fractions of the band. With width
            // 10, bands of 6 and tiles of 4, the second band's tile moves from x 0 to 6 and its
            // left edge becomes 0.6.
            tile.x += area.x;
            tile.y += area.y;
            tile.part = {double(tile.x) / width, double(tile.y) / height, double(tile.x + tile.width) / width,
                double(tile.y + tile.height) / height};
        }
        bands.push_back(band);
    }
    return bands;
}

PixelSize largestTileOf(const std::vector<Band>& bands)
{
    // Width and height are maximised separately and may come from different tiles. No bands gives
    // 0 by 0.
    PixelSize largest;
    for (const Band& band : bands)
        for (const Tile& tile : band.tiles) {
            largest.width = std::max(largest.width, tile.width);
            largest.height = std::max(largest.height, tile.height);
        }
    return largest;
}

std::uint64_t pictureBytes(int width, int height)
{
    // Widened before multiplying: 40000 x 40000 x 4 is 6400000000, too much for 32 bits. Negative
    // sizes count as 0.
    return std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0)) * bytesPerPixel;
}

std::uint64_t pictureMemoryBytes(int width, int height, PixelSize tile, PixelSize band)
{
    return 2 * (pictureBytes(width, height) + pictureBytes(tile.width, tile.height) +
                   pictureBytes(band.width, band.height));
}

template <class Channel>
void placeTile(const Tile& tile, const std::vector<Channel>& tilePixels, int pictureWidth, std::vector<Channel>& picturePixels)
{
    // Counts channels, not bytes; sizeof(Channel) below turns it into bytes, so a float pixel
    // copies 16.
    const size_t rowChannels = size_t(tile.width) * bytesPerPixel;
    for (int row = 0; row < tile.height; ++row) {
        const size_t from = size_t(row) * rowChannels;
        // For a tile at x 4, y 2 in a picture 10 wide, row 1 starts at (3 * 10 + 4) * 4 = 136. The
        // picture vector must already have its full size.
        const size_t to = (size_t(tile.y + row) * pictureWidth + tile.x) * bytesPerPixel;
        std::memcpy(&picturePixels[to], &tilePixels[from], rowChannels * sizeof(Channel));
    }
}
// The header only declares the template, so another channel type needs its own line here.
template void placeTile(const Tile&, const std::vector<unsigned char>&, int, std::vector<unsigned char>&);
template void placeTile(const Tile&, const std::vector<float>&, int, std::vector<float>&);

size_t tileCount(const std::vector<Band>& bands)
{
    size_t count = 0;
    for (const Band& band : bands)
        count += band.tiles.size();
    return count;
}
