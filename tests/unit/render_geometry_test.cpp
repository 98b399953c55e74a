#include "render/render_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Extent {
    float positionLo, positionHi, texLo, texHi;
};

// Where the box of one axis lies after the move to its centre, and its texture coordinates.
Extent axisExtent(const VolumeBox& box, int axis)
{
    return {box.centre[axis] - box.half[axis], box.centre[axis] + box.half[axis], box.lo[axis], box.hi[axis]};
}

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
    VolumeBox box = computeVolumeBox(counts, spacing, zero, zero);
    EXPECT_FLOAT_EQ(box.half[0], 0.5f);
    EXPECT_FLOAT_EQ(box.half[1], 0.25f);
    EXPECT_FLOAT_EQ(box.half[2], 1.0f);
}

TEST(RenderVolumeBox, NoVolumeGivesAnEmptyBoxInsteadOfNaN)
{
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
        const float normal[3] = {
            a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        float alongOutward = 0;
        for (int i = 0; i < 3; ++i)
            alongOutward += normal[i] * outward[face][i];
        EXPECT_GT(alongOutward, 0.0f) << "face " << face;
        for (int corner = 0; corner < 4; ++corner)
            for (int axis = 0; axis < 3; ++axis) {
                bool plus = v[corner].position[axis] > 0;
                EXPECT_FLOAT_EQ(v[corner].texCoord[axis], plus ? box.hi[axis] : box.lo[axis]);
                EXPECT_FLOAT_EQ(std::fabs(v[corner].position[axis]), box.half[axis]);
            }
    }
}

TEST(RenderSliceQuad, FitsTheSliceIntoTheUnitSquare)
{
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
    SliceQuad none = computeSliceQuad(2, 0.0f, 0, 0, 0);
    EXPECT_FLOAT_EQ(none.width, 1.0f);
    EXPECT_FLOAT_EQ(none.height, 1.0f);
}

TEST(RenderSliceQuad, TextureCoordinatesFollowTheDirectionTable)
{
    const float p = 0.3f;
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
    EXPECT_FLOAT_EQ(shown.corners[0][1] + shown.shiftY, -1.5f);
    EXPECT_FLOAT_EQ(shown.corners[2][1] + shown.shiftY, 1.0f);
    EXPECT_FLOAT_EQ(shown.texCoords[0][0], 200.0f);
    EXPECT_FLOAT_EQ(shown.texCoords[2][0], 1024.0f);
    EXPECT_FLOAT_EQ(shown.texCoords[2][1], 700.0f);

    PostprocessingQuad hidden = computePostprocessingQuad(false, 200, 0, 824, 700);
    EXPECT_FLOAT_EQ(hidden.shiftY, 0.0f);
    EXPECT_FLOAT_EQ(hidden.corners[0][1], -1.0f);
    EXPECT_FLOAT_EQ(hidden.corners[2][1], 1.0f);
}
