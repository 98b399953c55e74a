// How a picture is cut into pieces the driver can draw, each with its piece of the one
// projection, and how much memory the picture takes. Plain C++.
//
// Two limits: the entry and exit images of the ray caster (render targets of their own, up to
// the largest texture) and the surface the rays are cast into (a smaller pbuffer). A band is
// a piece whose entry and exit images are made once, for all of it, and its tiles read them;
// so that a tile's rays end where the whole picture's do (the exit image has 8 bits a channel,
// and a projection cut otherwise would round some exit points the other way). Pictures within
// the largest texture are one band: their tiles equal the picture drawn in one piece.
#pragma once

#include "scene/view_layout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Pixels from the picture's lower-left corner, and the piece of the view they show.
struct Tile {
    int x = 0, y = 0, width = 0, height = 0;
    ViewPart part;
};

// Row after row from the bottom, left to right: whole tiles of the largest size, the rest at
// the right and top edges.
std::vector<Tile> planTiles(int width, int height, PixelSize largest);

struct Band {
    Tile area;
    std::vector<Tile> tiles;   // in picture pixels and fractions of the whole view, like area
};

std::vector<Band> planBands(int width, int height, PixelSize largestImage, PixelSize largestTile);
// The largest tile of a plan, which the surface is made for.
PixelSize largestTileOf(const std::vector<Band>& bands);
// How many tiles the bands hold together.
size_t tileCount(const std::vector<Band>& bands);

// What a picture of this size holds while it is drawn and written: the assembled image and the
// PNG writer's copy of it, the surface (colour and depth) and a band's entry and exit images.
std::uint64_t pictureMemoryBytes(int width, int height, PixelSize tile, PixelSize band);

// The PNG writer keeps an image's size in 32 bits.
constexpr std::uint64_t largestPictureBytes = 0xffffffffull;
std::uint64_t pictureBytes(int width, int height);

// Copies a tile's pixels (RGBA, rows bottom to top; bytes or floats) into the picture's at the
// tile's place.
template <class Channel>
void placeTile(const Tile& tile, const std::vector<Channel>& tilePixels, int pictureWidth, std::vector<Channel>& picturePixels);
