/*
 * Lays out and draws one frame of the strip at the bottom of the render area. The viewport and
 * projection come first, because they store the world size in windowState that the background, the
 * separators and the shift of the origin then use. The chooser, the plot and the labels follow in
 * units counted from the lower left corner.
 */
#include "transfer/transfer_window.h"

#include "core/window_state.h"
#include "transfer/color_chooser.h"
#include "transfer/transfer_function_editor.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

namespace {

struct Label {
    const char* text;
    float x, y, z;
};

const Label labels[] = {
    {"Midpoint", 0.125f, 1.25f, -1.0f},
    {"Color chooser", 0.9f, 1.25f, -1.0f},
    {"Preview", 1.93f, 0.9f, -1.0f},
    {"density values", 6.75f, 0.16f, -1.0f},
    {"log(sum of densities) | opacity", 2.6f, 1.25f, -1.0f},
};

// The window is the lower fifth of the render area; its visible height is 1.4 units when it
// is wider than high.
void setViewportAndProjection()
{
    windowState.tfViewportWidth = windowState.viewportWidth;
    windowState.tfViewportHeight = transferFunctionWindowHeight(windowState.viewportHeight);
    glViewport(windowState.viewportX, windowState.viewportY, windowState.tfViewportWidth,
        windowState.tfViewportHeight);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The height function adds one row, so a render area of height 0 still gives a divisor of 1.
    // For 1000 x 1000 the strip has 201 rows, the aspect is 4.98 and the world is 6.97 by 1.4
    // units.
    float aspect =
        static_cast<float>(windowState.viewportWidth) / static_cast<float>(windowState.tfViewportHeight);
    // A render area without width shows nothing; keep the projection and geometry finite.
    if (!(aspect > 0.0f))
        aspect = 1.0f;
    const float k = 0.7f;
    const double kd = k;
    if (aspect >= 1.0f) {
        glOrtho(-kd * aspect, kd * aspect, -kd, kd, -1.0, 15.0);
        windowState.tfWorldWidth = 2.0f * aspect * k;
        windowState.tfWorldHeight = 1.4f;
    } else {
        glOrtho(-kd, kd, -kd / aspect, kd / aspect, -1.0, 15.0);
        windowState.tfWorldWidth = 1.4f;
        windowState.tfWorldHeight = 2.0f / aspect * k;
    }
}

void drawBackground(float w, float h)
{
    glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(-w / 2.0f, -h / 2.0f, -2.0f);
    glVertex3f(w / 2.0f, -h / 2.0f, -2.0f);
    glVertex3f(w / 2.0f, h / 2.0f, -2.0f);
    glVertex3f(-w / 2.0f, h / 2.0f, -2.0f);
    glEnd();
}

void drawSeparators(float w, float h)
{
    glColor4f(0.498f, 0.498f, 0.498f, 1.0f);
    glBegin(GL_LINES);
    glVertex3f(0.0f, h, -2.0f);
    glVertex3f(w, h, -2.0f);
    glVertex3f(0.0f, 0.001f, -2.0f);
    glVertex3f(w, 0.001f, -2.0f);
    glEnd();
}

void drawLabels()
{
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    for (const Label& label : labels) {
        // The raster position takes over the current colour, so black is set beforehand, and each
        // character drawn advances it. A position outside the view is invalid and drops the whole
        // label: "density values" at x 6.75 needs a world wider than that.
        glRasterPos3f(label.x, label.y, label.z);
        for (const char* c = label.text; *c != '\0'; ++c)
            glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
    }
}

}   // namespace

void drawTransferFunctionWindow()
{
    setViewportAndProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float w = windowState.tfWorldWidth;
    const float h = windowState.tfWorldHeight;
    drawBackground(w, h);
    // The background is centred on the origin; from here on (0, 0) is the lower left corner.
    glTranslatef(-w / 2.0f, -h / 2.0f, 0.0f);
    drawSeparators(w, h);

    // Before the first load there is no chooser or editor: the frame is drawn without them.
    if (currentColorChooser != nullptr)
        currentColorChooser->drawColorChooser();
    if (currentTransferFunctionEditor != nullptr) {
        currentTransferFunctionEditor->drawHistogramPlot();
        currentTransferFunctionEditor->drawControlPoints();
        currentTransferFunctionEditor->drawPreviewBar();
    }
    drawLabels();
}

