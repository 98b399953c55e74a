/*
 * Draws a hue wheel, a grey bar and a preview square with immediate-mode OpenGL, and turns
 * positions on the wheel or bar back into colours. The bar sets midpointColor, which is both the
 * wheel's centre colour and the grey that picked hues are blended with. Callers test a position
 * with the contains methods first, because the pick and set methods do not check it. Drawing works
 * by six arcs and picking by four quadrants, so both hue formulas must change together.
 */
#include "transfer/color_chooser.h"

#include <GL/glew.h>

#include <cmath>

ColorChooser* currentColorChooser = nullptr;

namespace {

constexpr float pi = 3.1415927f;
constexpr float sixthOfTurn = 1.0471976f;   // pi / 3

float squareOf(float x) { return x * x; }

// Rim hue of arc k (0 .. 5, each 60 degrees counter-clockwise from +x) at fraction d.
void arcHue(int k, float d, float hue[3])
{
    const float table[6][3] = {{1.0f, d, 0.0f}, {1.0f - d, 1.0f, 0.0f}, {0.0f, 1.0f, d},
        {0.0f, 1.0f - d, 1.0f}, {d, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f - d}};
    for (int c = 0; c < 3; ++c)
        hue[c] = table[k][c];
}

// Angle of (dx, dy) in degrees within [-90, 90], single precision; the quadrant is decided
// by the caller.
float halfPlaneAngle(float dx, float dy)
{
    // Answered before the division, which a zero dx would break; the centre itself (0, 0) also
    // ends here, as -90.
    if (dx == 0.0f)
        return dy > 0.0f ? 90.0f : -90.0f;
    if (dy == 0.0f)
        return 0.0f;
    const float ratio = dy / dx;
    const float arc = static_cast<float>(std::atan(static_cast<double>(ratio)));
    return arc / pi * 180.0f;
}

// The two flags restore the half plane that the arctangent loses. On the left, t is measured from
// the -x axis: offset (-1, 1) gives t = -45, u = 45 and hue (0, 1, 0.25), the same as arc 2 at d =
// 0.25.
void hueAt(bool right, bool upper, float t, float hue[3])
{
    const float u = -t;
    float h[3];
    if (right && upper) {
        if (t <= 60.0f) {
            h[0] = 1.0f;
            h[1] = t / 60.0f;
            h[2] = 0.0f;
        } else {
            // At t = 90 red is 0.5, as in the upper left quadrant at u = 90, so the quadrants join
            // without a seam.
            h[0] = 2.0f - t / 60.0f;
            h[1] = 1.0f;
            h[2] = 0.0f;
        }
    } else if (!right && upper) {
        if (u <= 60.0f) {
            h[0] = 0.0f;
            h[1] = 1.0f;
            h[2] = 1.0f - u / 60.0f;
        } else {
            h[0] = u / 60.0f - 1.0f;
            h[1] = 1.0f;
            h[2] = 0.0f;
        }
    } else if (!right) {
        if (t <= 60.0f) {
            h[0] = 0.0f;
            h[1] = 1.0f - t / 60.0f;
            h[2] = 1.0f;
        } else {
            h[0] = t / 60.0f - 1.0f;
            h[1] = 0.0f;
            h[2] = 1.0f;
        }
    } else {
        if (u <= 60.0f) {
            h[0] = 1.0f;
            h[1] = 0.0f;
            h[2] = u / 60.0f;
        } else {
            h[0] = 2.0f - u / 60.0f;
            h[1] = 0.0f;
            h[2] = 1.0f;
        }
    }
    for (int c = 0; c < 3; ++c)
        hue[c] = h[c];
}

}   // namespace

ColorChooser::ColorChooser(float radius, float centerX, float centerY)
    : radius(radius)
    , centerX(centerX)
    , centerY(centerY)
{
}

void ColorChooser::drawMidpointBar() const
{
    glPushMatrix();
    glBegin(GL_QUADS);
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex2f(barX, barY + barHeight);
    glColor3f(0.0f, 0.0f, 0.0f);
    glVertex2f(barX, barY);
    glVertex2f(barX + barWidth, barY);
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex2f(barX + barWidth, barY + barHeight);
    glEnd();
    glPopMatrix();
}

void ColorChooser::drawColorChooser() const
{
    drawMidpointBar();

    glPushMatrix();
    glBegin(GL_TRIANGLE_FAN);
    glColor3f(midpointColor.red(), midpointColor.green(), midpointColor.blue());
    glVertex2f(centerX, centerY);
    for (int k = 0; k < 6; ++k) {
        // Arc k at d = 1 is the same point and hue as arc k + 1 at d = 0, so later arcs start at
        // 1. Arc 5 at d = 1 is back at red and closes the fan.
        for (int i = k == 0 ? 0 : 1; i <= 100; ++i) {
            const float d = i * 0.01f;
            const float w = (k + d) * sixthOfTurn;
            float hue[3];
            arcHue(k, d, hue);
            glColor3f(hue[0], hue[1], hue[2]);
            const float c = static_cast<float>(std::cos(static_cast<double>(w)));
            const float s = static_cast<float>(std::sin(static_cast<double>(w)));
            glVertex2f(c * radius + centerX, s * radius + centerY);
        }
    }
    glEnd();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(1.75f * centerX, 1.4f * radius, 0.0f);
    glColor3f(chosenColor.red(), chosenColor.green(), chosenColor.blue());
    glBegin(GL_QUADS);
    glVertex2f(-0.125f, -0.125f);
    glVertex2f(0.125f, -0.125f);
    glVertex2f(0.125f, 0.125f);
    glVertex2f(-0.125f, 0.125f);
    glEnd();
    glPopMatrix();
}

bool ColorChooser::containsWheel(float x, float y) const
{
    return squareOf(x - centerX) + squareOf(y - centerY) <= squareOf(radius);
}

void ColorChooser::pickWheelColor(float x, float y)
{
    const float dx = x - centerX;
    const float dy = y - centerY;
    float hue[3];
    hueAt(x >= centerX, y >= centerY, halfPlaneAngle(dx, dy), hue);
    const float dist = std::sqrt(squareOf(dx) + squareOf(dy));
    // 0 at the centre gives pure grey and 1 at the rim pure hue; a larger distance would
    // extrapolate. At the exact centre the odd hue from angle -90 has weight 0.
    const float D = dist / radius;
    const float grey[3] = {midpointColor.red(), midpointColor.green(), midpointColor.blue()};
    chosenColor.setRed(D * hue[0] + (1.0f - D) * grey[0]);
    chosenColor.setGreen(D * hue[1] + (1.0f - D) * grey[1]);
    chosenColor.setBlue(D * hue[2] + (1.0f - D) * grey[2]);
}

bool ColorChooser::containsMidpointBar(float x, float y) const
{
    const float right = barX + barWidth;
    const float top = barY + barHeight;
    return barX <= x && x <= right && barY <= y && y <= top;
}

void ColorChooser::setMidpointFromBar(float y)
{
    // Follows the drawn gradient, black at the bottom and white at the top: with the default bar,
    // y = 0.7 gives 0.5. chosenColor stays as it was until the next pick.
    const float v = (y - barY) / barHeight;
    midpointColor.setRed(v);
    midpointColor.setGreen(v);
    midpointColor.setBlue(v);
}

void ColorChooser::setChosenColor(float r, float g, float b)
{
    chosenColor.setRed(r);
    chosenColor.setGreen(g);
    chosenColor.setBlue(b);
}
