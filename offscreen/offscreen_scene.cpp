#include "offscreen/offscreen_scene.h"

#include "core/render_context.h"
#include "core/still_frames.h"
#include "core/window_state.h"
#include "gl/shader_files.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"
#include "import/zarr_volume.h"
#include "import/scan_volume.h"
#include "render/ray_caster.h"
#include "scene/four_views.h"
#include "scene/scene.h"
#include "scene/view_layout.h"
#include "volume/label_map.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>


namespace {

// The rotation the options files left, which the turntable turns from.
Matrix4 startRotation = identityMatrix;

Scene& scene() { return defaultScene(); }

bool loadVolume(const std::string& path, LoadSteps steps, std::string& error)
{
    std::string reason;
    steps.reportFailure = [&reason](const std::string& why) { reason = why; };
    if (scene().loadVolume(path, steps))
        return true;
    error = "cannot load '" + path + "': " + reason;
    return false;
}

bool loadOptionsFiles(const std::vector<std::string>& files, std::string& error)
{
    for (const std::string& file : files)
        if (!scene().applyOptions(file)) {
            error = "the options file '" + file + "' was refused";
            return false;
        }
    return true;
}

bool chooseSlice(const SliceChoice& slice, std::string& error)
{
    scene().chooseSliceDirection(slice.direction);
    const int count = scene().sliceCount();
    if (slice.number > count) {
        error = "slice " + std::to_string(slice.number) + " is beyond the volume's " + std::to_string(count) +
            " in that direction";
        return false;
    }
    scene().chooseSlice(slice.number);
    return true;
}

void chooseStep(const RenderRequest& request)
{
    if (request.stepSize)
        scene().setStepSize(*request.stepSize);
    scene().setStepMode(request.adaptiveStep ? StepMode::adaptive : StepMode::fixed);
}

bool applySettings(const RenderRequest& request, std::string& error)
{
    scene().setModi(request.slice ? Modi::slicing : Modi::volume);
    if (request.slice && !chooseSlice(*request.slice, error))
        return false;
    scene().setMethod(request.rendermode);
    scene().setLighting(request.lighting);
    if (request.isoValue)
        scene().setIsoValue(*request.isoValue);
    chooseStep(request);
    stillFrames.enabled = !request.singleFrame;
    return true;
}

// Rotation by angle about world y, times m (column-major): the turn happens after the
// scene's own rotation, about the axis that stays upright on screen.
void turnAboutVertical(double radians, const float* m, float* out)
{
    const double c = std::cos(radians), s = std::sin(radians);
    for (int column = 0; column < 4; ++column) {
        const float* in = m + column * 4;
        float* result = out + column * 4;
        result[0] = static_cast<float>(c * in[0] + s * in[2]);
        result[1] = in[1];
        result[2] = static_cast<float>(-s * in[0] + c * in[2]);
        result[3] = in[3];
    }
}

// The viewer's render area starts right of its panel, and the ray caster's entry and exit
// images and its ray-start noise are in window pixels: a picture is drawn at the same place
// in its surface, so that it equals the viewer's screenshot to the bit.
int renderAreaLeft() { return panelPixelWidth; }

void useRenderArea(int width, int height)
{
    WindowState& w = windowState;
    w.viewportX = renderAreaLeft();
    w.viewportY = 0;
    w.viewportWidth = width;
    w.viewportHeight = height;
    glViewport(w.viewportX, 0, width, height);
}

// The ray caster's entry and exit images of the whole band, with the band's projection.
void makeExitImages(const Band& band, float aspect)
{
    useRenderArea(band.area.width, band.area.height);
    scene().setProjection(aspect, band.area.part);
    scene().drawEntryExit(windowState.renderArea());
}

void sendTileOrigin(const Tile& tile, const Band& band)
{
    sendUniformFloat(uniform::pictureOriginX, static_cast<float>(tile.x));
    sendUniformFloat(uniform::pictureOriginY, static_cast<float>(tile.y));
    sendUniformFloat(uniform::exitImageOriginX, static_cast<float>(tile.x - band.area.x));
    sendUniformFloat(uniform::exitImageOriginY, static_cast<float>(tile.y - band.area.y));
}

TilePixels wholeTile(const Tile& tile) { return {0, 0, tile.width, tile.height}; }

// The frame drawn only inside drawn, the tile's pixels that may hold anything; the surface is
// cleared whole first.
void drawTileFrame(const Tile& tile, float aspect, const TilePixels& drawn)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const bool part =
        drawn.x != 0 || drawn.y != 0 || drawn.width != tile.width || drawn.height != tile.height;
    if (part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(renderAreaLeft() + drawn.x, drawn.y, drawn.width, drawn.height);
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    scene().drawView(windowState.renderArea(), aspect, tile.part);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (part)
        glDisable(GL_SCISSOR_TEST);
}

void drawTileFrame(const Tile& tile, float aspect) { drawTileFrame(tile, aspect, wholeTile(tile)); }

// The first frame of a tile into the surface. The render area stays the band's, so that the
// ray caster keeps the band's entry and exit images.
void drawFirstTileFrame(const Tile& tile, const Band& band, float aspect, const TilePixels& drawn)
{
    sendTileOrigin(tile, band);   // a new uniform value: the tile starts its own average
    glViewport(renderAreaLeft(), 0, tile.width, tile.height);
    drawTileFrame(tile, aspect, drawn);
}

void drawFirstTileFrame(const Tile& tile, const Band& band, float aspect)
{
    drawFirstTileFrame(tile, band, aspect, wholeTile(tile));
}

template <class Pixel> void readTile(const Tile& tile, GLenum type, std::vector<Pixel>& pixels)
{
    pixels.resize(size_t(tile.width) * tile.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(renderAreaLeft(), 0, tile.width, tile.height, GL_RGBA, type, pixels.data());
}

// One tile into the surface, read back: the still frames the viewer would go on to draw, so
// that the picture is the converged one its screenshot saves.
void drawTile(const Tile& tile, const Band& band, float aspect, std::vector<unsigned char>& pixels)
{
    drawFirstTileFrame(tile, band, aspect);
    for (int drawn = 0; drawn < stillFrameCap && stillFrames.accumulating(); ++drawn)
        drawTileFrame(tile, aspect);
    readTile(tile, GL_UNSIGNED_BYTE, pixels);
}

// The tile as premultiplied floats: the still frames' average image holds them, once there is
// one; the first frame went over the window's black with its alpha kept as it is (see
// drawTileFramesForCompositing). Only the pixels drawn are read: the others, which the ray
// caster's own clears inside the scissor never reached, keep what pixels held (0).
void readPremultipliedTile(const Tile& tile, const TilePixels& drawn, std::vector<float>& pixels)
{
    const bool averaged = stillFrames.frames() > 1;
    if (averaged)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, scene().objects.rayCaster->accumulationFramebuffer);
    pixels.resize(size_t(tile.width) * tile.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, tile.width);
    if (drawn.width > 0 && drawn.height > 0)
        glReadPixels(renderAreaLeft() + drawn.x, drawn.y, drawn.width, drawn.height, GL_RGBA, GL_FLOAT,
            pixels.data() + (size_t(drawn.y) * tile.width + drawn.x) * 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (averaged)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// The window's own blending would square the first frame's alpha; the ray caster sets it back
// after the frame.
void drawTileFramesForCompositing(const Tile& tile, const Band& band, float aspect, const FrameHooks& hooks)
{
    hooks.beforeTile(tile);
    const TilePixels part = hooks.drawnPart ? hooks.drawnPart(tile) : wholeTile(tile);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawFirstTileFrame(tile, band, aspect, part);
    std::vector<float> pixels(size_t(tile.width) * tile.height * 4, 0.0f);
    for (int drawn = 0;; ++drawn) {
        readPremultipliedTile(tile, part, pixels);
        if (drawn == stillFrameCap || !hooks.afterFrame(tile, pixels))
            break;
        drawTileFrame(tile, aspect, part);
    }
}

}   // namespace

bool loadShaders(std::string& error)
{
    // Found where the viewer finds them; asked first, so that a missing file is a refusal
    // with the folders tried rather than the viewer's own exit.
    const ShaderSources sources = readShaderSources(shaderFolders(shaderPlacesOfThisProcess()));
    if (!sources.found) {
        error = "no shaders/volvis.vert and shaders/volvis.frag in";
        for (size_t i = 0; i < sources.foldersTried.size(); ++i) {
            error += " '" + sources.foldersTried[i] + "'";
            if (!sources.stagesMissing[i].empty())
                error += " (it lacks " + sources.stagesMissing[i] + ", which volvis.frag includes)";
        }
        return false;
    }
    shaderProgram = new ShaderProgram();
    loadShaderProgram();
    return true;
}

bool prepareScene(const RenderRequest& request, std::string& error)
{
    return prepareScene(request, scene().loadSteps(), error);
}

bool prepareScene(const RenderRequest& request, const LoadSteps& steps, std::string& error)
{
    hostMemoryOption = request.hostMemory;
    viewerScanChoice.volume = request.volumeInSeries;
    labelChoice = request.labels;
    if (!loadVolume(request.volume, steps, error))
        return false;
    if (!request.overlay.empty() && !scene().layOverlay(request.overlay, request.overlayColorTable)) {
        error = scene().statusText;
        return false;
    }
    scene().prepareDrawing();
    if (!loadOptionsFiles(request.optionsFiles, error) || !applySettings(request, error))
        return false;
    startRotation = scene().settings.cameraRotation;
    return true;
}

PixelSize surfaceForTile(PixelSize tile) { return {renderAreaLeft() + tile.width, tile.height}; }

PixelSize tileForSurface(PixelSize surface) { return {surface.width - renderAreaLeft(), surface.height}; }

void turnCamera(double degrees)
{
    // Turning the camera one way turns the scene the other.
    const double radians = -degrees * M_PI / 180.0;
    Matrix4 turned;
    turnAboutVertical(radians, startRotation.data(), turned.data());
    scene().setCameraRotation(turned);
}

std::vector<unsigned char> drawPicture(
    int width, int height, const std::vector<Band>& bands, const std::function<void(size_t tile)>& progress)
{
    const float aspect = aspectRatio(width, height);
    std::vector<unsigned char> picture(pictureBytes(width, height));
    std::vector<unsigned char> tilePixels;
    size_t index = 0;
    for (const Band& band : bands) {
        makeExitImages(band, aspect);
        for (const Tile& tile : band.tiles) {
            if (progress)
                progress(index++);
            drawTile(tile, band, aspect, tilePixels);
            placeTile(tile, tilePixels, width, picture);
        }
    }
    return picture;
}

std::vector<unsigned char> drawFourViewPicture(int width, int height)
{
    useRenderArea(width, height);
    const ViewportRect view = renderViewLayout(renderAreaLeft(), 0, width, height, false).view;
    FourViews views(scene(), RenderArea{view.x, view.y, view.width, view.height});
    const auto drawFrame = [&views] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        views.draw();
    };
    // As the viewer's screenshot: a first frame, the views' still frames to the end, then the
    // frame it reads.
    drawFrame();
    for (int drawn = 0; drawn <= stillFrameCap && views.accumulating(); ++drawn)
        drawFrame();
    drawFrame();
    std::vector<unsigned char> pixels;
    readTile(Tile{0, 0, width, height, ViewPart()}, GL_UNSIGNED_BYTE, pixels);
    return pixels;
}

void drawFramesForCompositing(int width, int height, const std::vector<Band>& bands, const FrameHooks& hooks)
{
    const float aspect = aspectRatio(width, height);
    for (const Band& band : bands) {
        makeExitImages(band, aspect);
        for (const Tile& tile : band.tiles)
            drawTileFramesForCompositing(tile, band, aspect, hooks);
    }
}
