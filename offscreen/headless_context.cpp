/*
 * Opens an OpenGL context through EGL without a window system and gives it pbuffers to draw into.
 * open() has to come first: display, configuration and context are made in that order, each from
 * the one before, and the first failure ends it with a reason in error. The context is then
 * current with no surface, which lets the size limits be queried before useSurface() supplies a
 * framebuffer of a chosen size. The display handle also tells the destructor whether there is
 * anything to tear down.
 */
#include "offscreen/headless_context.h"

#include <GL/glew.h>

#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>

namespace {

// eglGetError reports the thread's latest EGL call and resets the state, so this has to run
// straight after the failed call, with no other EGL call between.
std::string eglErrorText(const char* what)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

EGLDisplay surfacelessDisplay()
{
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// The GL the viewer needs beyond 1.1, as GLEW found it.
bool entryPointsLoaded()
{
    return GLEW_EXT_texture3D && GLEW_EXT_framebuffer_object && glCreateShaderObjectARB != nullptr &&
        glGenFramebuffersEXT != nullptr && glTexImage3D != nullptr && glActiveTextureARB != nullptr &&
        glMultiTexCoord3f != nullptr;
}

}   // namespace

HeadlessContext::~HeadlessContext()
{
    // Still unset when open() was not called or found no display; nothing else was created then.
    if (display == EGL_NO_DISPLAY)
        return;
    // EGL defers destroying a surface or context that is current, so both are unbound first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    releaseSurface();
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    eglTerminate(display);
}

bool HeadlessContext::open(std::string& error)
{
    display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error = "no EGL display without a window system (Mesa's EGL_MESA_platform_surfaceless): " +
            eglErrorText("eglInitialize");
        // Cleared so that the destructor does not tear down a display that was not initialised.
        display = EGL_NO_DISPLAY;
        return false;
    }
    if (!chooseConfig(error))
        return false;
    // EGL's default API is OpenGL ES, and eglCreateContext follows the bound one, so this must
    // precede it.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = eglErrorText("eglBindAPI(EGL_OPENGL_API)");
        return false;
    }
    // No attributes: the compatibility profile, whose immediate mode the renderer draws with.
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = eglErrorText("creating an OpenGL context");
        return false;
    }
    return loadEntryPoints(error);
}

bool HeadlessContext::chooseConfig(std::string& error)
{
    // The viewer's window: RGBA with alpha and a depth buffer.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    // EGL reports success even when no configuration matches, so the count is tested as well.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        error = "no EGL configuration with RGBA, depth and pbuffers for OpenGL";
        return false;
    }
    return true;
}

// GLEW 2.2 as Debian builds it initialises GLX after the GL entry points and reports "no GLX
// display" under EGL; by then the GL entry points and extension flags are loaded (its
// glewContextInit, which does only that, is not exported). So that report is accepted, and
// what the renderer needs is checked instead.
bool HeadlessContext::loadEntryPoints(std::string& error)
{
    const GLenum status = glewInit();
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = std::string("GLEW could not be initialised: ") +
            reinterpret_cast<const char*>(glewGetErrorString(status));
        return false;
    }
    if (!entryPointsLoaded()) {
        error = "the OpenGL driver lacks 3D textures, framebuffer objects or shader objects";
        return false;
    }
    return true;
}

PixelSize HeadlessContext::largestImage() const
{
    GLint viewport[2] = {0, 0}, rectangle = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &rectangle);
    return {std::min(viewport[0], rectangle), std::min(viewport[1], rectangle)};
}

PixelSize HeadlessContext::largestSurface() const
{
    EGLint width = 0, height = 0;
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &width);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &height);
    const PixelSize image = largestImage();
    // Each side is limited separately: a pbuffer width of 16384 with an image width of 8192 gives
    // 8192.
    return {std::min(width, image.width), std::min(height, image.height)};
}

bool HeadlessContext::useSurface(PixelSize size, std::string& error)
{
    // The old pbuffer must not be current when it is destroyed; the context stays current without
    // it.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    releaseSurface();
    const EGLint attributes[] = {EGL_WIDTH, size.width, EGL_HEIGHT, size.height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, attributes);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) {
        error = eglErrorText("creating a pbuffer of the tile size");
        return false;
    }
    return true;
}

void HeadlessContext::releaseSurface()
{
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    // Reset so that the next useSurface() or the destructor does not destroy the same handle
    // twice.
    surface = EGL_NO_SURFACE;
}
