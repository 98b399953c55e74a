/*
 * Computes the shapes the renderer draws, as plain numbers without GL calls. The clip values and
 * grid become a box with positions relative to its centre and matching texture coordinates; the
 * near plane cap is cut from that same box, so both must be drawn under the same translation to
 * the centre. Slice and post-processing quads are worked out independently of the box. Nothing is
 * kept between calls.
 */
#include "render/render_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Corner signs of each face, in drawing order; every face is counter-clockwise seen from
// outside, so back-face culling keeps exactly the faces towards (or away from) the eye.
constexpr int faceSigns[6][4][3] = {
    {{-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1}},   // +z
    {{-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}, {+1, -1, -1}},   // -z
    {{-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}, {+1, +1, -1}},   // +y
    {{-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1}},   // -y
    {{+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1}},   // +x
    {{-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}, {-1, +1, -1}},   // -x
};

}   // namespace

std::array<BoxVertex, 24> VolumeBox::faceVertices() const
{
    std::array<BoxVertex, 24> vertices{};
    for (int face = 0; face < 6; ++face) {
        for (int corner = 0; corner < 4; ++corner) {
            // Position and texture coordinate take the same sign on each axis, so interpolating
            // across a face gives the volume coordinate of the point drawn.
            BoxVertex& vertex = vertices[face * 4 + corner];
            for (int axis = 0; axis < 3; ++axis) {
                bool plus = faceSigns[face][corner][axis] > 0;
                vertex.position[axis] = plus ? half[axis] : -half[axis];
                vertex.texCoord[axis] = plus ? hi[axis] : lo[axis];
            }
        }
    }
    return vertices;
}

VolumeBox computeVolumeBox(
    const int counts[3], const float spacing[3], const float clipMinus[3], const float clipPlus[3])
{
    float extent[3];
    float longest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        extent[axis] = static_cast<float>(counts[axis]) * spacing[axis];
        longest = std::max(longest, extent[axis]);
    }
    VolumeBox box{};
    for (int axis = 0; axis < 3; ++axis) {
        // The longest side gets n = 1, so the unclipped box spans -n to n on each axis. An empty
        // grid gives 0 and a box shrunk to a point instead of a division by zero.
        float n = longest > 0.0f ? extent[axis] / longest : 0.0f;
        float m = clipMinus[axis];
        float p = clipPlus[axis];
        // Texture coordinate t lies at n * (2t - 1). With n = 1, m = 0 and p = 0.25, lo is 0.25
        // and hi 1, half is 0.75 and centre 0.25: the box runs from -0.5 to 1.
        box.lo[axis] = p;
        box.hi[axis] = 1.0f - m;
        box.half[axis] = n * ((1.0f - m) - p);
        box.centre[axis] = n * ((1.0f - m) - 1.0f + p);
    }
    return box;
}

namespace {

// The cap lies this far behind the near plane in normalised depth (-1 at the near plane): well
// above the rounding of clipping, far below anything visible.
constexpr double capInset = 1e-4;

struct ClipPoint {
    double x, y, z, w;
};

ClipPoint toClip(const double m[16], const float p[3])
{
    // The matrix is column-major as GL returns it, and the point's w is taken as 1.
    auto row = [&](int r) { return m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]; };
    return {row(0), row(1), row(2), row(3)};
}

// Positive behind the cap's plane (z / w = -1 + capInset), negative in front of it.
double behindCap(const ClipPoint& c) { return c.z + (1.0 - capInset) * c.w; }

BoxVertex cornerOf(const VolumeBox& box, int index)
{
    BoxVertex v{};
    for (int axis = 0; axis < 3; ++axis) {
        // Bit axis of the index picks the side: 5 (binary 101) is +x, -y, +z.
        bool plus = (index >> axis) & 1;
        v.position[axis] = plus ? box.half[axis] : -box.half[axis];
        v.texCoord[axis] = plus ? box.hi[axis] : box.lo[axis];
    }
    return v;
}

BoxVertex between(const BoxVertex& a, const BoxVertex& b, double t)
{
    BoxVertex v{};
    for (int axis = 0; axis < 3; ++axis) {
        v.position[axis] = static_cast<float>(a.position[axis] + t * (b.position[axis] - a.position[axis]));
        v.texCoord[axis] = static_cast<float>(a.texCoord[axis] + t * (b.texCoord[axis] - a.texCoord[axis]));
    }
    return v;
}

// Orders the corners counter-clockwise by their angle on screen around their mean.
void orderOnScreen(NearPlaneCap& cap, const double m[16])
{
    double angle[6];
    double cx = 0.0, cy = 0.0;
    double sx[6], sy[6];
    for (int i = 0; i < cap.count; ++i) {
        // Cap corners arrive in the order their edges were found, which need not run around the
        // outline, as GL_POLYGON requires. Counter-clockwise order also makes the cap
        // front-facing, like the faces it replaces.
        const ClipPoint c = toClip(m, cap.corners[i].position);
        sx[i] = c.x / c.w;
        sy[i] = c.y / c.w;
        cx += sx[i] / cap.count;
        cy += sy[i] / cap.count;
    }
    for (int i = 0; i < cap.count; ++i)
        angle[i] = std::atan2(sy[i] - cy, sx[i] - cx);
    int order[6] = {0, 1, 2, 3, 4, 5};
    std::sort(order, order + cap.count, [&](int a, int b) { return angle[a] < angle[b]; });
    std::array<BoxVertex, 6> sorted = cap.corners;
    for (int i = 0; i < cap.count; ++i)
        sorted[i] = cap.corners[order[i]];
    cap.corners = sorted;
}

}   // namespace

NearPlaneCap computeNearPlaneCap(const VolumeBox& box, const double modelViewProjection[16])
{
    NearPlaneCap cap;
    double side[8];
    BoxVertex corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = cornerOf(box, i);
        // The matrix must already include the translation to the box's centre, since corner
        // positions are relative to it.
        side[i] = behindCap(toClip(modelViewProjection, corners[i].position));
    }
    // The twelve edges: corner pairs that differ on one axis.
    for (int a = 0; a < 8; ++a) {
        for (int axis = 0; axis < 3; ++axis) {
            // Setting a bit already set gives a again and is skipped, so each edge is visited
            // once, from its lower corner.
            const int b = a | (1 << axis);
            if (b == a || (side[a] < 0.0) == (side[b] < 0.0) || cap.count == 6)
                continue;
            // The plane distance is linear along an edge: sides 3 and -1 cross at t = 0.75.
            // Differing signs keep the divisor from being 0.
            cap.corners[cap.count++] = between(corners[a], corners[b], side[a] / (side[a] - side[b]));
        }
    }
    // Fewer than three crossings enclose no area; count 0 tells the caller to draw nothing.
    if (cap.count < 3) {
        cap.count = 0;
        return cap;
    }
    orderOnScreen(cap, modelViewProjection);
    return cap;
}

SliceQuad computeSliceQuad(int direction, float position, const VolumeGrid& grid)
{
    // A degenerate count (no volume yet) must not turn into an infinite or NaN quad.
    auto ratio = [&grid](int across, int up) {
        const float width = static_cast<float>(grid.counts[across]) * grid.spacing[across];
        const float height = static_cast<float>(grid.counts[up]) * grid.spacing[up];
        return width > 0.0f && height > 0.0f ? width / height : 1.0f;
    };
    float aspect = direction == 0 ? ratio(1, 2) : direction == 1 ? ratio(0, 2) : ratio(0, 1);
    SliceQuad quad{};
    // The longer side is 1: aspect 2 gives 1 x 0.5, aspect 0.5 gives 0.5 x 1.
    quad.width = aspect <= 1.0f ? aspect : 1.0f;
    quad.height = aspect <= 1.0f ? 1.0f : 1.0f / aspect;

    const float p = position;
    // Corners run bottom left, bottom right, top right, top left. sliceEdgeLabels reads its labels
    // from these differences, so a flip here moves the labels too.
    const float byDirection[3][4][3] = {
        {{p, 1, 1}, {p, 0, 1}, {p, 0, 0}, {p, 1, 0}},
        {{0, p, 1}, {1, p, 1}, {1, p, 0}, {0, p, 0}},
        {{0, 0, p}, {1, 0, p}, {1, 1, p}, {0, 1, p}},
    };
    int row = (direction == 0 || direction == 1) ? direction : 2;
    for (int corner = 0; corner < 4; ++corner)
        for (int axis = 0; axis < 3; ++axis)
            quad.texCoords[corner][axis] = byDirection[row][corner][axis];
    return quad;
}

SliceQuad computeSliceQuad(int direction, float position, int countX, int countY, int countZ)
{
    VolumeGrid grid;
    grid.counts[0] = countX;
    grid.counts[1] = countY;
    grid.counts[2] = countZ;
    return computeSliceQuad(direction, position, grid);
}

PostprocessingQuad computePostprocessingQuad(
    bool transferFunctionShown, int viewportX, int viewportY, int viewportWidth, int viewportHeight)
{
    const float s = transferFunctionShown ? 1.25f : 1.0f;
    // Texture coordinates are window pixels, as rectangle textures take them, and include the
    // viewport's offset because the image starts at the window's origin.
    const float left = static_cast<float>(viewportX);
    const float right = static_cast<float>(viewportX + viewportWidth);
    const float bottom = static_cast<float>(viewportY);
    const float top = static_cast<float>(viewportY + viewportHeight);
    // The shift keeps the top edge at 1 when the quad is stretched: s = 1.25 shifts by -0.25, so
    // it spans -1.5 to 1.
    PostprocessingQuad quad{
        1.0f - s,
        {{-1, -s, -1}, {1, -s, -1}, {1, s, -1}, {-1, s, -1}},
        {{left, bottom}, {right, bottom}, {right, top}, {left, top}},
    };
    return quad;
}
