#include "app/window_callbacks.h"

#include "app/background_read.h"
#include "scene/view_layout.h"
#include "app/four_layout.h"
#include "app/stopwatch.h"
#include "app/time_controls.h"
#include "app/view_controls.h"
#include "app/view_overlays.h"
#include "core/interactive_frames.h"
#include "core/render_context.h"
#include "core/render_state.h"
#include "core/still_frames.h"
#include "core/window_state.h"
#include "panel/control_actions.h"
#include "panel/widgets.h"
#include "scene/scene.h"
#include "render/camera.h"
#include "render/ray_caster.h"
#include "render/render_objects.h"
#include "render/slice_view.h"
#include "transfer/color_chooser.h"
#include "transfer/transfer_function_editor.h"
#include "transfer/transfer_window.h"
#include "textures/data_set.h"
#include "volume/volume.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdio>
#include <string>

namespace {

constexpr unsigned char ctrlG = 7;
constexpr unsigned char escapeKey = 27;
constexpr int statusLeft = 10;
constexpr double statusLineHeight = 20.0;

Stopwatch* frameStopwatch = nullptr;

// Mesa's software drivers take a resized window's size only at the next buffer swap, so the
// first frame after a reshape goes to the old-sized buffer: the status line, placed for the
// new height, lands outside it or too low in it. One more frame shows the new size.
bool redrawAfterReshape = false;

void printFrameRate()
{
    double t = frameStopwatch->elapsedSeconds();
    double fps = t > 0.0 ? 1.0 / t : 0.0;
    frameStopwatch->start();
    if (interactiveFrames.dragging())
        interactiveFrames.recordDragFrame(1000.0 * t);
    std::printf("- %06.2f frames/second \r", fps);
    std::fflush(stdout);
}

// Without 3D textures the load uploads the middle slice as a 2D texture: show it flat.
void drawTwoDimensionalFallback()
{
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-0.5f, -0.5f, -1.0f);
    glTexCoord2f(1, 0);
    glVertex3f(0.5f, -0.5f, -1.0f);
    glTexCoord2f(1, 1);
    glVertex3f(0.5f, 0.5f, -1.0f);
    glTexCoord2f(0, 1);
    glVertex3f(-0.5f, 0.5f, -1.0f);
    glEnd();
    // Bitmap text is textured too: keep the status line white in later frames.
    glDisable(GL_TEXTURE_2D);
}

}   // namespace

namespace {

void drawRenderView()
{
    const WindowState& w = windowState;
    bool withTransferFunction = renderState.showTransferFunction == 1;
    RenderViewLayout layout =
        renderViewLayout(w.viewportX, w.viewportY, w.viewportWidth, w.viewportHeight, withTransferFunction);
    glViewport(layout.view.x, layout.view.y, layout.view.width, layout.view.height);
    // A zoomed slice of the four views may reach the status line: it goes over them.
    if (fourViews()) {
        drawFourViews(layout.view);
        glViewport(layout.view.x, layout.view.y, layout.view.width, layout.view.height);
    }
    if (layout.statusShown)
        drawStatusText(layout.statusTop, layout.statusLine);
    if (!fourViews())
        defaultScene().drawView(w.renderArea(), layout.aspect, ViewPart());
    if (withTransferFunction)
        drawTransferFunctionWindow();
}

// Routes a pointer event in transfer-function units to the colour chooser's wheel and bar.
void routeToColorChooser(const TransferFunctionPoint& p)
{
    ColorChooser* chooser = currentColorChooser;
    if (!chooser)
        return;
    if (chooser->containsWheel(p.u, p.v))
        chooser->pickWheelColor(p.u, p.v);
    if (chooser->containsMidpointBar(p.u, p.v))
        chooser->setMidpointFromBar(p.v);
}

void routeToEditor(int button, int state, const TransferFunctionPoint& p)
{
    if (currentTransferFunctionEditor)
        currentTransferFunctionEditor->handleMouse(button, state, p.u, p.v);
}

// The view or a point of the transfer function is being dragged while the button that took
// it is held (a release outside the window ends the drag too).
void followDrags(int state)
{
    interactiveFrames.setDragging(DragSource::RenderView, viewControlsDragging());
    const bool held =
        state == GLUT_DOWN && currentTransferFunctionEditor && currentTransferFunctionEditor->dragging;
    interactiveFrames.setDragging(DragSource::TransferFunction, held);
}

bool transferFunctionPoint(int x, int y, TransferFunctionPoint& p)
{
    if (renderState.showTransferFunction != 1)
        return false;
    const WindowState& w = windowState;
    return mapToTransferFunction(x, y, w.viewportX, w.viewportWidth, w.viewportHeight, w.tfViewportHeight,
        w.tfWorldWidth, w.tfWorldHeight, p);
}

}   // namespace

void drawAxisCone() { glutSolidCone(0.02, 0.05, 20, 20); }

void displayCallback()
{
    if (!frameStopwatch)
        frameStopwatch = new Stopwatch();
    printFrameRate();
    drawFrame();
    drawViewOverlays();
    glutSwapBuffers();
    printGlError();
    if (redrawAfterReshape) {
        redrawAfterReshape = false;
        requestRedisplay();
    } else if (stillFrames.accumulating() || (fourViews() && fourViews()->accumulating())) {
        // The next frame of the same view: posted here, not through requestRedisplay, which
        // stands for a change and would start the average again.
        glutPostRedisplay();
    }
}

void drawFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!renderState.dataLoaded)
        drawStatusText(windowState.viewportHeight, 1.0);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (volumeTextures.intensity != 0) {
        if (!GLEW_EXT_texture3D)
            drawTwoDimensionalFallback();
        else
            drawRenderView();
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void reshapeCallback(int width, int height)
{
    WindowState& w = windowState;
    w.viewportWidth = width;
    w.viewportHeight = height;
    panelWindow.autoSetViewport();
    panelWindow.renderArea(w.viewportX, w.viewportY, w.viewportWidth, w.viewportHeight);
    if (w.viewportWidth < 0)
        w.viewportWidth = 0;
    if (w.viewportHeight < 0)
        w.viewportHeight = 0;
    if (renderState.dataLoaded && renderContext->rayCaster)
        renderContext->rayCaster->entryExitDirty = true;
    redrawAfterReshape = true;
    requestRedisplay();
}

void keyboardCallback(unsigned char key, int, int)
{
    if (key == escapeKey && cancelBackgroundRead())
        return;
    // The same as the panel's "Screenshot" button.
    if (key == ctrlG && (glutGetModifiers() & GLUT_ACTIVE_CTRL)) {
        if (shellActions.saveScreenshot)
            shellActions.saveScreenshot();
    }
    else if (viewControlsKey(key) || timeControlsKey(key))
        requestRedisplay();
}

void specialKeyCallback(int key, int, int)
{
    if (viewControlsSpecialKey(key))
        requestRedisplay();
}

void mouseCallback(int button, int state, int x, int y)
{
    windowState.mouseButton = button;
    windowState.mouseState = state;
    TransferFunctionPoint p;
    if (!viewControlsMouse(button, state, x, y) && transferFunctionPoint(x, y, p)) {
        routeToColorChooser(p);
        routeToEditor(button, state, p);
    }
    followDrags(state);
    requestRedisplay();
}

void motionCallback(int x, int y)
{
    TransferFunctionPoint p;
    if (!viewControlsMotion(x, y) && transferFunctionPoint(x, y, p)) {
        routeToEditor(windowState.mouseButton, windowState.mouseState, p);
        routeToColorChooser(p);
    }
    requestRedisplay();
}

void passiveMotionCallback(int x, int y)
{
    if (viewControlsPassiveMotion(x, y))
        requestRedisplay();
}

void entryCallback(int state)
{
    if (state == GLUT_LEFT && viewControlsPointerLeft())
        requestRedisplay();
}

// Everything that changes what the window shows asks for a redisplay through here or the
// panel's requestMainRedisplay: the still frames start again.
void requestRedisplay()
{
    stillFrames.restart();
    if (!viewControlsKeptTheVolumeView() && fourViews())
        fourViews()->restartStillFrames();
    glutSetWindow(windowState.mainWindow);
    glutPostRedisplay();
}

void drawStatusText(int top, double line)
{
    // An area without rows or columns has no projection and nothing to show.
    if (top <= 0 || windowState.viewportWidth <= 0)
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, windowState.viewportWidth, 0, top, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glColor4f(1, 1, 1, 1);
    glRasterPos2i(statusLeft, static_cast<int>(top - line * statusLineHeight));
    std::string text = "Datafile: " + defaultScene().statusText + timeStatusText();
    for (unsigned char c : text)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, c);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool printGlError()
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return false;
    std::fprintf(stderr, "OpenGL Error: %s\n", gluErrorString(error));
    std::fflush(stderr);
    return true;
}
