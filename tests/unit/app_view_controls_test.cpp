#include "app/view_controls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Vec {
    double x, y, z;
};

double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The eye's axes of the unpanned camera on the diagonal, in the scene's frame.
const Vec eyeRight{1 / std::sqrt(2.0), 0, -1 / std::sqrt(2.0)};
const Vec eyeUp{-1 / std::sqrt(6.0), 2 / std::sqrt(6.0), -1 / std::sqrt(6.0)};
const Vec eyeBack{1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};

Vec times(const float m[16], const Vec& v)
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
        m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// The transpose's rotation part: the inverse of a rotation.
Vec timesTransposed(const float m[16], const Vec& v)
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
        m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// 90 degrees about z.
const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const float noTranslation[2] = {0.0f, 0.0f};

}   // namespace

// The scene point facing the eye at the press moves the way the pointer went, and the eye's
// axis across the drag stays where it was, whatever the scene's rotation at the press.
TEST(ViewControls, ArcballDragTurnsTheSceneAlongTheEyesAxes)
{
    const CameraLookAt look = cameraLookAt(1.0f, noTranslation);
    const ArcballVector centre = arcballPoint(100, 100, 200);
    struct Case {
        const char* name;
        const float* press;
        float toX, toY;   // pixels on a ball 200 pixels across, y downwards
        double movesRight, movesUp;
    } const cases[] = {
        {"right", identity, 150, 100, 1, 0},
        {"up", identity, 100, 50, 0, 1},
        {"left, turned scene", turned, 50, 100, -1, 0},
        {"down, turned scene", turned, 100, 150, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float after[16];
        viewArcballRotation(c.press, centre, arcballPoint(c.toX, c.toY, 200), look, after);
        const Vec front = timesTransposed(c.press, eyeBack);   // in the scene, before the drag
        const Vec moved = times(after, front);
        EXPECT_NEAR(dot(moved, eyeRight), c.movesRight * std::sin(2 * std::asin(0.5)), 1e-5);
        EXPECT_NEAR(dot(moved, eyeUp), c.movesUp * std::sin(2 * std::asin(0.5)), 1e-5);
        // The axis the drag turns about: the eye's up for a sideways drag, its right otherwise.
        const Vec& axis = c.movesRight != 0 ? eyeUp : eyeRight;
        const Vec kept = times(after, timesTransposed(c.press, axis));
        EXPECT_NEAR(dot(kept, axis), 1.0, 1e-5);
        EXPECT_NEAR(after[15], 1.0f, 1e-6f);
    }
}

TEST(ViewControls, ArcballWithoutAViewDirectionKeepsTheRotation)
{
    float after[16];
    viewArcballRotation(turned, arcballPoint(100, 100, 200), arcballPoint(150, 100, 200),
        cameraLookAt(0.0f, noTranslation), after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], turned[i]) << i;
}

TEST(ViewControls, ZoomScalesAndNeverCrossesZero)
{
    EXPECT_LT(wheelZoom(1.0f, 1), 1.0f);   // away from the user: closer
    EXPECT_GT(wheelZoom(1.0f, -1), 1.0f);
    EXPECT_NEAR(wheelZoom(wheelZoom(1.0f, 3), -3), 1.0f, 1e-6f);
    EXPECT_LT(wheelZoom(-2.0f, 1), 0.0f);   // the eye stays on its side of the scene
    EXPECT_GT(wheelZoom(-2.0f, 1), -2.0f);
    EXPECT_GT(wheelZoom(0.001f, 200), 0.0f);

    EXPECT_LT(draggedZoom(1.0f, -50), 1.0f);   // upwards: closer
    EXPECT_GT(draggedZoom(1.0f, 50), 1.0f);
    EXPECT_EQ(draggedZoom(1.5f, 0), 1.5f);
    EXPECT_NEAR(draggedZoom(1.0f, 200), std::exp(1.0f), 1e-5f);
}

// The point looked at moves against the drag along the eye's axes, by the drag's length in
// scene units at that point.
TEST(ViewControls, PanMovesThePointLookedAtAgainstTheDrag)
{
    const CameraLookAt look = cameraLookAt(1.0f, noTranslation);
    const double perPixel = unitsPerPixel(look, 1.0f, 700);
    EXPECT_NEAR(perPixel, 1.4 * std::sqrt(3.0) * 20.0 / 15.0 / 700.0, 1e-9);   // 0.7 as a float
    EXPECT_NEAR(unitsPerPixel(cameraLookAt(2.0f, noTranslation), 1.0f, 700), 2 * perPixel, 1e-12);
    EXPECT_EQ(unitsPerPixel(look, 1.0f, 0), 0.0);

    const float press[2] = {0.25f, -0.5f};
    struct Case {
        float dx, dy;
    } const cases[] = {{40, 0}, {0, -30}, {-25, 60}, {0, 0}};
    for (const Case& c : cases) {
        float out[2];
        pannedTranslation(press, c.dx, c.dy, perPixel, look, out);
        const Vec moved{-(out[0] - press[0]), -(out[1] - press[1]), 0.0};   // the point looked at
        EXPECT_NEAR(dot(moved, eyeRight), -c.dx * perPixel, 1e-6) << c.dx << ", " << c.dy;
        EXPECT_NEAR(dot(moved, eyeUp), c.dy * perPixel, 1e-6) << c.dx << ", " << c.dy;
    }
}

TEST(ViewControls, SwitchValues)
{
    for (const char* on : {"on", "1", "yes", ""})
        EXPECT_TRUE(viewControlsWanted(on)) << on;
    for (const char* off : {"off", "0"})
        EXPECT_FALSE(viewControlsWanted(off)) << off;
}
