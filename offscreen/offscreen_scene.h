// The viewer's scene without its window: the volume through the viewer's load sequence, each
// options file as the file browser loads it, the settings through the panel's own actions,
// and pictures drawn by the display code, tile by tile, into the current surface. Making the
// context and writing the files are left to the caller.
#pragma once

#include "scene/load_sequence.h"
#include "offscreen/render_request.h"
#include "offscreen/tile_plan.h"

#include <functional>
#include <string>
#include <vector>

// Builds the shader program from the shaders/ of the working directory, or of the program's
// build or install tree; false with the reason in error.
bool loadShaders(std::string& error);

// Needs a current context and the shader program; false with the reason in error.
bool prepareScene(const RenderRequest& request, std::string& error);
// The same with the volume loaded by these steps (the program's own, changed).
bool prepareScene(const RenderRequest& request, const LoadSteps& steps, std::string& error);

// The surface a tile of this size is drawn into: the viewer's window around its render area.
PixelSize surfaceForTile(PixelSize tile);
// The largest tile a surface of this size holds.
PixelSize tileForSurface(PixelSize surface);

// Turns the camera about the vertical axis (the view's up, world y) by this many degrees from
// where the options files left it, as the "Rotation" arcball would.
void turnCamera(double degrees);

// The picture of width x height drawn band by band and tile by tile, RGBA with rows bottom to
// top; progress hears of each tile before it is drawn (its 0-based index in the whole plan).
std::vector<unsigned char> drawPicture(
    int width, int height, const std::vector<Band>& bands, const std::function<void(size_t tile)>& progress);

// The viewer's four views ("-layout four") of a render area of width x height, in one piece: the
// slices at the volume's centre and the 3D view as the scene's settings make it, each view's
// still frames drawn to the end, RGBA with rows bottom to top. The surface holds the area.
std::vector<unsigned char> drawFourViewPicture(int width, int height);

// The picture's frames, tile by tile, for compositing with other processes' frame by frame:
// beforeTile hears of a tile before its first frame, afterFrame gets the tile's pixels after
// each frame (premultiplied RGBA floats over nothing, rows bottom to top: the first frame, its
// alpha from the window's 8 bits, then the still frames' average so far) and says whether
// another still frame is drawn (at most stillFrameCap).
// Where set, drawnPart gives the rectangle of the tile (in its own pixels) outside which the
// process draws nothing: only it is drawn and read back, the rest of the pixels stay 0.
struct TilePixels {
    int x = 0, y = 0, width = 0, height = 0;
};
struct FrameHooks {
    std::function<void(const Tile& tile)> beforeTile;
    std::function<bool(const Tile& tile, const std::vector<float>& pixels)> afterFrame;
    std::function<TilePixels(const Tile& tile)> drawnPart;
};
void drawFramesForCompositing(int width, int height, const std::vector<Band>& bands, const FrameHooks& hooks);
