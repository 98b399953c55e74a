#include "app/screenshot.h"

#include "app/four_layout.h"
#include "app/window_callbacks.h"
#include "core/console.h"
#include "core/still_frames.h"
#include "core/window_state.h"
#include "scene/png_file.h"

#include <GL/glew.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string screenshotName(int number)
{
    char name[1024];
    std::snprintf(name, sizeof name, "Kestrane%04d.png", number);
    return name;
}

// A name whose existence cannot be checked counts as taken: never risk replacing a file.
bool isTaken(const std::string& name)
{
    std::error_code error;
    bool exists = std::filesystem::exists(name, error);
    return exists || error;
}

void printError(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

// Earlier drawing may leave errors queued; report them as the frame would, so that the
// capture's own check sees only the read.
void reportPendingGlErrors()
{
    for (int i = 0; i < 16 && printGlError(); ++i) { }
}

// The still frames of the view still to come are drawn first, so that the file holds the
// converged picture; a view that averages nothing (the slice view) adds no frame and ends it.
void finishStillFrames()
{
    if (FourViews* views = fourViews()) {
        for (int drawn = 0; drawn <= stillFrameCap && views->accumulating(); ++drawn)
            drawFrame();
        return;
    }
    for (int drawn = 0; drawn <= stillFrameCap && !stillFrames.converged(); ++drawn) {
        const int before = stillFrames.frames();
        drawFrame();
        if (stillFrames.frames() == before)
            return;
    }
}

// The front buffer of a double-buffered window reads back black on Mesa's software
// rasteriser under X, and the back buffer's content after a swap is undefined in general:
// draw the frame on screen once more into the back buffer and read that.
bool readRenderArea(std::vector<unsigned char>& pixels)
{
    const WindowState& w = windowState;
    finishStillFrames();
    drawFrame();
    reportPendingGlErrors();
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glReadBuffer(GL_BACK);
    glReadPixels(w.viewportX, w.viewportY, w.viewportWidth, w.viewportHeight, GL_RGBA, GL_UNSIGNED_BYTE,
        pixels.data());
    GLenum error = glGetError();
    glPopAttrib();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "Unable to read frame buffer %s\n", gluErrorString(error));
        std::fflush(stderr);
        return false;
    }
    return true;
}

}   // namespace

std::string nextScreenshotName()
{
    for (int n = 0; n <= lastScreenshotNumber; ++n) {
        std::string name = screenshotName(n);
        if (!isTaken(name))
            return name;
    }
    return "";
}

void saveScreenshot()
{
    std::string name = nextScreenshotName();
    if (name.empty()) {
        std::fprintf(stderr, "Unable to save screenshot: %s to %s all exist\n", screenshotName(0).c_str(),
            screenshotName(lastScreenshotNumber).c_str());
        std::fflush(stderr);
        return;
    }
    printLine("- Saving screenshot to '" + name + "' ...");
    const WindowState& w = windowState;
    std::vector<unsigned char> pixels(static_cast<size_t>(w.viewportWidth) * w.viewportHeight * 4, 0);
    if (!readRenderArea(pixels))
        return;
    const std::string failure = writeNewPng(name, w.viewportWidth, w.viewportHeight, pixels);
    if (failure.empty())
        printLine("- Screenshot saved.");
    else
        printError(failure.c_str());
}
