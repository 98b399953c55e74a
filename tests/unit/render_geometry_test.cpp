/*
 * Checks the geometry behind the volume and slice views as plain numbers, without calling OpenGL:
 * the clipped volume box and its faces, the slice quad, the post-processing quad, and the polygon
 * that closes the box where the near plane cuts it. The box tests build their input with boxOf and
 * compare positions and texture coordinates together, since a clip has to move both. The
 * near-plane tests build their own projection and view matrices in double precision and project
 * the resulting corners back to the screen, which checks depth and winding independently of the
 * code under test.
 */
#include "render/render_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

struct Extent {
    float positionLo, positionHi, texLo, texHi;
};

// Where the box of one axis lies after the move to its centre, and its texture coordinates.
Extent axisExtent(const VolumeBox& box, int axis)
{
    // Positions are stored as centre and half size, texture coordinates directly as lo and hi. A
    // box cut to -1 .. 0 has centre -0.5 and half 0.5.
    return {box.centre[axis] - box.half[axis], box.centre[axis] + box.half[axis], box.lo[axis], box.hi[axis]};
}

// Spacing is 1 and only x can be clipped, so y and z show whether a clip leaks into another axis.
VolumeBox boxOf(int x, int y, int z, float minusX = 0, float plusX = 0)
{
    const int counts[3] = {x, y, z};
    const float spacing[3] = {1, 1, 1};
    const float minus[3] = {minusX, 0, 0};
    const float plus[3] = {plusX, 0, 0};
    return computeVolumeBox(counts, spacing, minus, plus);
}

void expectExtent(const VolumeBox& box, int axis, Extent expected)
{
    Extent e = axisExtent(box, axis);
    EXPECT_FLOAT_EQ(e.positionLo, expected.positionLo) << "axis " << axis;
    EXPECT_FLOAT_EQ(e.positionHi, expected.positionHi) << "axis " << axis;
    EXPECT_FLOAT_EQ(e.texLo, expected.texLo) << "axis " << axis;
    EXPECT_FLOAT_EQ(e.texHi, expected.texHi) << "axis " << axis;
}

}   // namespace

// The longest edge spans -1 .. 1 and the others scale with it: 128 / 256 gives z a half size of
// 0.5. The texture range stays 0 .. 1, because the whole volume is still shown.
TEST(RenderVolumeBox, FlatVolumeKeepsItsProportions)
{
    VolumeBox box = boxOf(256, 256, 128);
    expectExtent(box, 0, {-1, 1, 0, 1});
    expectExtent(box, 1, {-1, 1, 0, 1});
    expectExtent(box, 2, {-0.5f, 0.5f, 0, 1});
}

TEST(RenderVolumeBox, ClipValuesCutTheMatchingPartOfTheBox)
{
    struct Case {
        float minus, plus;
        Extent x;
    } cases[] = {
        {0.25f, 0.25f, {-0.5f, 0.5f, 0.25f, 0.75f}},
        {0.5f, 0.0f, {-1.0f, 0.0f, 0.0f, 0.5f}},   // minus cuts the high texture coordinates
        {0.0f, 0.5f, {0.0f, 1.0f, 0.5f, 1.0f}},
    };
    // Clips are fractions of the edge, and a texture coordinate t lies at 2t - 1. With 0.25 on
    // both sides, 0.25 .. 0.75 is left, at -0.5 .. 0.5; with minus 0.5 alone, t ends at 0.5 and
    // the position at 0.
    for (const Case& c : cases) {
        VolumeBox box = boxOf(64, 64, 64, c.minus, c.plus);
        expectExtent(box, 0, c.x);
        expectExtent(box, 1, {-1, 1, 0, 1});
    }
}

TEST(RenderVolumeBox, SpacingStretchesTheBoxLikeTheSamples)
{
    const int counts[3] = {100, 100, 50};
    const float spacing[3] = {1.0f, 0.5f, 4.0f};   // physical 100 x 50 x 200
    const float zero[3] = {0, 0, 0};
    // The longest physical edge, 200, gets half size 1, so the other two get 100 / 200 = 0.5 and
    // 50 / 200 = 0.25.
    VolumeBox box = computeVolumeBox(counts, spacing, zero, zero);
    EXPECT_FLOAT_EQ(box.half[0], 0.5f);
    EXPECT_FLOAT_EQ(box.half[1], 0.25f);
    EXPECT_FLOAT_EQ(box.half[2], 1.0f);
}

TEST(RenderVolumeBox, NoVolumeGivesAnEmptyBoxInsteadOfNaN)
{
    // All edges are 0 here, so scaling by the longest would be 0 / 0. A NaN equals nothing, itself
    // included, so the comparisons below would catch one.
    VolumeBox box = boxOf(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(box.half[axis], 0.0f);
        EXPECT_EQ(box.centre[axis], 0.0f);
    }
}

// Every face is counter-clockwise seen from outside, in the order +z, -z, +y, -y, +x, -x,
// and every corner carries the texture coordinate of its own side.
TEST(RenderVolumeBox, FacesAreOrderedWoundOutwardsAndTextured)
{
    // Unequal clips leave x the texture range 0.125 .. 0.75 and half size 0.625, so a corner with
    // the coordinate of the wrong side or axis stands out.
    VolumeBox box = boxOf(256, 256, 128, 0.25f, 0.125f);
    auto vertices = box.faceVertices();
    const int outward[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int face = 0; face < 6; ++face) {
        const BoxVertex* v = &vertices[face * 4];
        float a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = v[1].position[i] - v[0].position[i];
            b[i] = v[2].position[i] - v[1].position[i];
        }
        // Cross product of two consecutive edges: it points towards the viewer for whom the
        // corners run counter-clockwise, so it must agree with the outward direction.
        const float normal[3] = {
            a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        float alongOutward = 0;
        for (int i = 0; i < 3; ++i)
            alongOutward += normal[i] * outward[face][i];
        EXPECT_GT(alongOutward, 0.0f) << "face " << face;
        for (int corner = 0; corner < 4; ++corner)
            for (int axis = 0; axis < 3; ++axis) {
                // Vertices are relative to the box's own centre, so the sign alone tells the side,
                // even for a clipped box that lies off the scene's centre.
                bool plus = v[corner].position[axis] > 0;
                EXPECT_FLOAT_EQ(v[corner].texCoord[axis], plus ? box.hi[axis] : box.lo[axis]);
                EXPECT_FLOAT_EQ(std::fabs(v[corner].position[axis]), box.half[axis]);
            }
    }
}

TEST(RenderSliceQuad, FitsTheSliceIntoTheUnitSquare)
{
    // Direction 0 shows y across and z up, 1 shows x and z, 2 shows x and y; the longer side
    // becomes 1. For 128 x 64 x 256 in direction 0 that is 64 / 256 = 0.25 wide and 1 high.
    struct Case {
        int direction, x, y, z;
        float width, height;
    } cases[] = {
        {1, 256, 256, 128, 1.0f, 0.5f}, {0, 128, 64, 256, 0.25f, 1.0f}, {2, 64, 64, 64, 1.0f, 1.0f},
        {0, 64, 64, 64, 1.0f, 1.0f}, {7, 200, 100, 50, 1.0f, 0.5f},   // any other direction is z
    };
    for (const Case& c : cases) {
        SliceQuad quad = computeSliceQuad(c.direction, 0.5f, c.x, c.y, c.z);
        EXPECT_FLOAT_EQ(quad.width, c.width) << "direction " << c.direction;
        EXPECT_FLOAT_EQ(quad.height, c.height) << "direction " << c.direction;
    }
    // Without a volume both sides are 0, and the quad falls back to the full square instead of
    // dividing by zero.
    SliceQuad none = computeSliceQuad(2, 0.0f, 0, 0, 0);
    EXPECT_FLOAT_EQ(none.width, 1.0f);
    EXPECT_FLOAT_EQ(none.height, 1.0f);
}

TEST(RenderSliceQuad, TakesTheProportionsOfCountTimesSpacing)
{
    struct Case {
        int direction;
        float spacing[3];
        float width, height;
    } const cases[] = {
        {2, {2, 1, 1}, 1.0f, 0.5f},      // 64 x 64 in z, x twice as far apart: 2:1
        {1, {1, 1, 0.5f}, 1.0f, 0.5f},   // x against half-spaced z
        {0, {1, 1, 4}, 0.25f, 1.0f},     // y against z four times as far apart
        {0, {3, 1, 1}, 1.0f, 1.0f},      // x is the slice's own axis: no effect
    };
    for (const Case& c : cases) {
        VolumeGrid grid;
        for (int axis = 0; axis < 3; ++axis) {
            // Equal counts leave the spacing as the only reason for a quad that is not square.
            grid.counts[axis] = 64;
            grid.spacing[axis] = c.spacing[axis];
        }
        SliceQuad quad = computeSliceQuad(c.direction, 0.5f, grid);
        EXPECT_FLOAT_EQ(quad.width, c.width) << "direction " << c.direction;
        EXPECT_FLOAT_EQ(quad.height, c.height) << "direction " << c.direction;
    }
}

TEST(RenderSliceQuad, TextureCoordinatesFollowTheDirectionTable)
{
    const float p = 0.3f;
    // The slice's own axis holds p at all four corners while the other two run over 0 and 1.
    // Corner order matters: rows 0 and 1 start at z = 1, but row 2 starts at y = 0.
    const float expected[3][4][3] = {
        {{p, 1, 1}, {p, 0, 1}, {p, 0, 0}, {p, 1, 0}},
        {{0, p, 1}, {1, p, 1}, {1, p, 0}, {0, p, 0}},
        {{0, 0, p}, {1, 0, p}, {1, 1, p}, {0, 1, p}},
    };
    for (int direction : {0, 1, 2, 7}) {
        SliceQuad quad = computeSliceQuad(direction, p, 10, 20, 30);
        int row = direction == 7 ? 2 : direction;
        for (int corner = 0; corner < 4; ++corner)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_FLOAT_EQ(quad.texCoords[corner][axis], expected[row][corner][axis]);
    }
}

TEST(RenderPostprocessingQuad, ShiftsOverTheWholeAreaWhenTheTransferWindowIsShown)
{
    PostprocessingQuad shown = computePostprocessingQuad(true, 200, 0, 824, 700);
    // Corner and shift are checked as a sum, which is where the quad ends up: -1.5 .. 1 here,
    // against -1 .. 1 when hidden.
    EXPECT_FLOAT_EQ(shown.corners[0][1] + shown.shiftY, -1.5f);
    EXPECT_FLOAT_EQ(shown.corners[2][1] + shown.shiftY, 1.0f);
    EXPECT_FLOAT_EQ(shown.texCoords[0][0], 200.0f);
    // These texture coordinates count pixels, not 0 .. 1: the area starts at x = 200 and ends at
    // 200 + 824 = 1024.
    EXPECT_FLOAT_EQ(shown.texCoords[2][0], 1024.0f);
    EXPECT_FLOAT_EQ(shown.texCoords[2][1], 700.0f);

    PostprocessingQuad hidden = computePostprocessingQuad(false, 200, 0, 824, 700);
    EXPECT_FLOAT_EQ(hidden.shiftY, 0.0f);
    EXPECT_FLOAT_EQ(hidden.corners[0][1], -1.0f);
    EXPECT_FLOAT_EQ(hidden.corners[2][1], 1.0f);
}

namespace {

using Matrix = std::array<double, 16>;   // column-major

// The product applies b first and then a, so a projection goes on the left of a view. Entry (row,
// column) sits at column * 4 + row, as OpenGL expects.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix out{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                out[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return out;
}

// glFrustum's matrix.
Matrix frustum(double l, double r, double b, double t, double n, double f)
{
    Matrix m{};
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    // Puts the distance in front of the eye, -z, into w. After the division by w, the near plane
    // lands at depth -1 and the far plane at 1.
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    return m;
}

// gluLookAt's matrix with the up vector (0, 1, 0).
Matrix lookAt(double ex, double ey, double ez, double cx, double cy, double cz)
{
    double f[3] = {cx - ex, cy - ey, cz - ez};
    double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f)
        v /= fl;
    // Looking straight up or down would make this vector zero and the division below 0 / 0, so
    // views passed in must not be vertical.
    double s[3] = {-f[2], 0, f[0]};   // f x (0, 1, 0)
    double sl = std::sqrt(s[0] * s[0] + s[2] * s[2]);
    s[0] /= sl, s[2] /= sl;
    double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    Matrix m{};
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = s[i];
        m[i * 4 + 1] = u[i];
        // The camera looks along its own -z, hence the sign.
        m[i * 4 + 2] = -f[i];
    }
    m[12] = -(s[0] * ex + s[1] * ey + s[2] * ez);
    m[13] = -(u[0] * ex + u[1] * ey + u[2] * ez);
    m[14] = f[0] * ex + f[1] * ey + f[2] * ez;
    m[15] = 1;
    return m;
}

// Position after the division by w: x and y reach from -1 to 1 across the view.
struct Screen {
    double x, y, depth;
};

Screen onScreen(const Matrix& m, const float p[3])
{
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    return {c[0] / c[3], c[1] / c[3], c[2] / c[3]};
}

// The near plane is 0.1 in front of the eye, a distance the expected corner counts and texture
// coordinates below depend on.
Matrix viewFrom(double ex, double ey, double ez, double cx = 0, double cy = 0, double cz = 0)
{
    return multiply(
        frustum(-0.7 / 150, 0.7 / 150, -0.7 / 150, 0.7 / 150, 0.1, 150), lookAt(ex, ey, ez, cx, cy, cz));
}

}   // namespace

// The cap is the cross-section of the box with the near plane. From z = 1.05 that plane lies at
// 0.95, inside the cube, and cuts a square; across the diagonal near the centre it cuts all six
// faces, a hexagon. From far outside, or with the box behind the eye, it meets nothing.
TEST(RenderNearPlaneCap, OnlyWhereTheNearPlaneCutsTheBox)
{
    const VolumeBox cube = boxOf(64, 64, 64);
    const struct {
        const char* view;
        Matrix matrix;
        int corners;
    } cases[] = {
        {"far outside", viewFrom(20, 20, 20), 0},
        {"eye at the centre, looking along -z", viewFrom(0, 0, 0.0, 0, 0, -1), 4},
        {"eye at the centre, along the diagonal", viewFrom(0.01, 0.01, 0.01), 6},
        {"just outside a face, facing it", viewFrom(0, 0, 1.05, 0, 0, 0), 4},
        {"looking away from the box", viewFrom(0, 0, 3, 0, 0, 6), 0},
    };
    for (const auto& c : cases) {
        const NearPlaneCap cap = computeNearPlaneCap(cube, c.matrix.data());
        EXPECT_EQ(cap.count, c.corners) << c.view;
        double area = 0.0;
        for (int i = 0; i < cap.count; ++i) {
            const BoxVertex& v = cap.corners[i];
            const Screen s = onScreen(c.matrix, v.position);
            const Screen next = onScreen(c.matrix, cap.corners[(i + 1) % cap.count].position);
            // Shoelace sum over the projected corners, twice the signed area; the modulo joins the
            // last corner to the first.
            area += s.x * next.y - next.x * s.y;
            // Just behind the near plane, so that it is drawn, and on the box.
            EXPECT_GT(s.depth, -1.0) << c.view;
            // Depth changes by about 2 / 0.1 = 20 per unit of distance at the near plane, so 1e-3
            // allows a corner to lie only about 5e-5 behind it.
            EXPECT_LT(s.depth, -1.0 + 1e-3) << c.view;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_LE(std::abs(v.position[axis]), 1.0f + 1e-6f) << c.view;
                // The box's own mapping from position to texture space.
                EXPECT_NEAR(v.texCoord[axis], (v.position[axis] + 1.0f) / 2.0f, 1e-6) << c.view;
            }
        }
        if (cap.count > 0) {
            EXPECT_GT(area, 0.0) << c.view << ": counter-clockwise on screen, so that culling keeps it";
        }
    }
}

TEST(RenderNearPlaneCap, ClippedBoxKeepsItsTextureMapping)
{
    // x clipped to its lower half: the box spans -1 .. 0 around its centre -0.5.
    const VolumeBox box = boxOf(64, 64, 64, 0.5f, 0.0f);
    Matrix toCentre{};
    toCentre[0] = toCentre[5] = toCentre[10] = toCentre[15] = 1;
    for (int axis = 0; axis < 3; ++axis)
        toCentre[12 + axis] = box.centre[axis];
    // The cap is computed around the box's own centre, so the matrix must first move the box to
    // its place in the scene; the eye then sits in the middle of the clipped box.
    const Matrix boxFrame = multiply(viewFrom(-0.5, 0, 0, -0.5, 0, -1), toCentre);
    const NearPlaneCap cap = computeNearPlaneCap(box, boxFrame.data());
    ASSERT_EQ(cap.count, 4);
    for (int i = 0; i < cap.count; ++i) {
        const BoxVertex& v = cap.corners[i];
        // Back to scene coordinates, where the mapping of the uncut volume holds: the corner at
        // 0.5 lies at 0.5 - 0.5 = 0 and needs texture coordinate 0.5, not 1.
        const float sceneX = v.position[0] + box.centre[0];
        EXPECT_NEAR(v.texCoord[0], (sceneX + 1.0f) / 2.0f, 1e-6);
        EXPECT_NEAR(v.texCoord[2], (v.position[2] + 1.0f) / 2.0f, 1e-6);
        // The eye is at z = 0 looking along -z, so the cap lies at z = -0.1 and (-0.1 + 1) / 2 =
        // 0.45.
        EXPECT_NEAR(v.texCoord[2], 0.45f, 1e-3);   // the near plane 0.1 in front of the eye
    }
}
