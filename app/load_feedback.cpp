/*
 * Keeps the list of load steps and draws it into the main window while the event loop is held up.
 * Each report reaches showProgress through loadProgressHook; LoadProgressLog::take records it and
 * says how much changed, and that answer decides whether drawProgress runs. The log and the time
 * of the last picture are shared by all loads, and a report marked first empties the log for a new
 * one.
 */
#include "app/load_feedback.h"

#include "core/window_state.h"
#include "panel/widgets.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <chrono>

std::string progressLine(const std::string& step, int percent)
{
    if (percent < 0)
        return "- " + step + " ...";
    return "- " + step + " (" + std::to_string(percent) + "%) ...";
}

LoadProgressLog::Change LoadProgressLog::take(const LoadProgress& progress)
{
    // Emptying the list also makes the test below take this report as a new step, even if the last
    // load ended on a step of the same name.
    if (progress.first) {
        shown.clear();
        currentStep.clear();
    }
    if (shown.empty() || progress.step != currentStep) {
        currentStep = progress.step;
        currentPercent = progress.percent;
        shown.push_back(progressLine(progress.step, progress.percent));
        return Change::Step;
    }
    if (progress.percent == currentPercent)
        return Change::None;
    currentPercent = progress.percent;
    // Only the last line is rewritten: "Preparing data" going from 10 to 42 percent stays one
    // line. The list cannot be empty here, as an empty one was handled above.
    shown.back() = progressLine(progress.step, progress.percent);
    return Change::Figure;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int textLeft = 10;
constexpr int lineHeight = 20;   // the status line's spacing
constexpr int barTop = 120;      // below five step lines, in pixels from the render area's top
constexpr int barHeight = 12;
constexpr int barWidth = 300;
// At most 25 pictures a second for changing figures.
constexpr auto figureInterval = std::chrono::milliseconds(40);

LoadProgressLog progressLog;
Clock::time_point lastDrawn;

void drawText(int x, int y, const std::string& text)
{
    glRasterPos2i(x, y);
    // Unsigned, so that bytes above 127 do not turn into negative character codes.
    for (unsigned char c : text)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, c);
}

void drawRect(GLenum mode, int x0, int y0, int x1, int y1)
{
    glBegin(mode);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
}

// The bar of the current figure, in a colour that no step line uses.
void drawBar(int top, int percent)
{
    // y counts upwards here: in an area 600 high the bar lies between 468 and 480.
    const int y0 = top - barTop - barHeight, y1 = top - barTop;
    // Whole pixels, rounded down: 42 percent of 300 is 126.
    const int filled = barWidth * percent / 100;
    glColor4f(0.3f, 0.6f, 0.9f, 1.0f);
    if (filled > 0)
        drawRect(GL_QUADS, textLeft, y0, textLeft + filled, y1);
    glColor4f(1, 1, 1, 1);
    drawRect(GL_LINE_LOOP, textLeft, y0, textLeft + barWidth, y1);
}

// The load runs inside a callback or before the main loop, with any GL state: keep it all.
void drawProgress(const LoadProgressLog& log)
{
    int x = 0, y = 0, width = 0, height = 0;
    panelWindow.renderArea(x, y, width, height);
    if (windowState.mainWindow == 0 || width <= 0 || height <= 0)
        return;
    // The load may have been started from another window's callback, and GL calls go to the
    // current window.
    glutSetWindow(windowState.mainWindow);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    // The attribute stack does not hold the matrices themselves, so both are pushed separately and
    // popped before the attributes, which bring back the matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, which the text and bar positions rely on.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glViewport(x, y, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Set before the text, because glRasterPos takes over the current colour.
    glColor4f(1, 1, 1, 1);
    int baseline = height - lineHeight;
    for (const std::string& line : log.lines()) {
        drawText(textLeft, baseline, line);
        baseline -= lineHeight;
    }
    if (log.percent() >= 0)
        drawBar(height, log.percent());
    glutSwapBuffers();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void showProgress(const LoadProgress& progress)
{
    // Every report is recorded, drawn or not, so a figure skipped for time leaves the log current
    // for the next picture.
    const LoadProgressLog::Change change = progressLog.take(progress);
    const Clock::time_point now = Clock::now();
    if (change == LoadProgressLog::Change::Step ||
        (change == LoadProgressLog::Change::Figure && now - lastDrawn >= figureInterval)) {
        drawProgress(progressLog);
        lastDrawn = now;
    }
}

}   // namespace

void installLoadFeedback() { loadProgressHook = showProgress; }
