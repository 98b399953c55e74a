#include "render/render_geometry.h"

#include <algorithm>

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
        float n = longest > 0.0f ? extent[axis] / longest : 0.0f;
        float m = clipMinus[axis];
        float p = clipPlus[axis];
        box.lo[axis] = p;
        box.hi[axis] = 1.0f - m;
        box.half[axis] = n * ((1.0f - m) - p);
        box.centre[axis] = n * ((1.0f - m) - 1.0f + p);
    }
    return box;
}

SliceQuad computeSliceQuad(int direction, float position, int countX, int countY, int countZ)
{
    // A degenerate count (no volume yet) must not turn into an infinite or NaN quad.
    auto ratio = [](int width, int height) {
        return width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    };
    float aspect = direction == 0 ? ratio(countY, countZ)
        : direction == 1          ? ratio(countX, countZ)
                                  : ratio(countX, countY);
    SliceQuad quad{};
    quad.width = aspect <= 1.0f ? aspect : 1.0f;
    quad.height = aspect <= 1.0f ? 1.0f : 1.0f / aspect;

    const float p = position;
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

PostprocessingQuad computePostprocessingQuad(
    bool transferFunctionShown, int viewportX, int viewportY, int viewportWidth, int viewportHeight)
{
    const float s = transferFunctionShown ? 1.25f : 1.0f;
    const float left = static_cast<float>(viewportX);
    const float right = static_cast<float>(viewportX + viewportWidth);
    const float bottom = static_cast<float>(viewportY);
    const float top = static_cast<float>(viewportY + viewportHeight);
    PostprocessingQuad quad{
        1.0f - s,
        {{-1, -s, -1}, {1, -s, -1}, {1, s, -1}, {-1, s, -1}},
        {{left, bottom}, {right, bottom}, {right, top}, {left, top}},
    };
    return quad;
}
