// An OpenGL context without any window system: Mesa's EGL on its surfaceless platform (no X
// server, no display variable). A pbuffer surface is the default framebuffer, because the
// ray caster draws its last pass into framebuffer 0, as into the viewer's window.
#pragma once

#include "offscreen/tile_plan.h"

#include <EGL/egl.h>

#include <string>

class HeadlessContext {
public:
    HeadlessContext() = default;
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // A compatibility-profile context, current without a surface, with GLEW's entry points.
    bool open(std::string& error);
    // The largest entry and exit images: the viewport's and the rectangle textures' limits.
    PixelSize largestImage() const;
    // The largest surface to cast rays into: the pbuffer's limit, within the images'.
    PixelSize largestSurface() const;
    // Makes a pbuffer of this size current (replacing the last one).
    bool useSurface(PixelSize size, std::string& error);

private:
    bool chooseConfig(std::string& error);
    bool loadEntryPoints(std::string& error);
    void releaseSurface();

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};
