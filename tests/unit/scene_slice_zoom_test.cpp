// A slice view's zoom and pan as the part of its view it shows: the point zoomed about stays
// under the pointer, the zoom stops at the whole view and at its largest, a pan moves the
// picture with the pointer, and the pointer's voxel follows both.
#include "app/slice_pointer.h"
#include "scene/four_views.h"

#include <gtest/gtest.h>

namespace {

// Where a point of the part (fractions of it) lies in the whole view.
double wholeX(const ViewPart& part, double x) { return part.left + x * (part.right - part.left); }
double wholeY(const ViewPart& part, double y) { return part.bottom + y * (part.top - part.bottom); }

}   // namespace

TEST(SliceZoom, ThePointZoomedAboutStaysWhereItIs)
{
    const struct {
        double x, y, factor;
    } cases[] = {{0.5, 0.5, 2.0}, {0.1, 0.8, 1.25}, {1.0, 0.0, 4.0}, {0.3, 0.3, 0.5}};
    for (const auto& c : cases) {
        const ViewPart start = zoomedPart(ViewPart(), 0.7, 0.6, 3.0);
        const ViewPart zoomed = zoomedPart(start, c.x, c.y, c.factor);
        EXPECT_NEAR(wholeX(zoomed, c.x), wholeX(start, c.x), 1e-12) << c.x << ", " << c.y;
        EXPECT_NEAR(wholeY(zoomed, c.y), wholeY(start, c.y), 1e-12) << c.x << ", " << c.y;
        EXPECT_NEAR((start.right - start.left) / (zoomed.right - zoomed.left), c.factor, 1e-9);
    }
}

TEST(SliceZoom, StopsAtTheWholeViewAndAtTheLargestZoom)
{
    const ViewPart out = zoomedPart(ViewPart(), 0.2, 0.2, 0.5);
    EXPECT_DOUBLE_EQ(out.right - out.left, 1.0);
    EXPECT_DOUBLE_EQ(out.top - out.bottom, 1.0);
    ViewPart in;
    for (int notch = 0; notch < 40; ++notch)
        in = zoomedPart(in, 0.5, 0.5, 1.25);
    EXPECT_NEAR(in.right - in.left, 1.0 / largestSliceZoom, 1e-12);
}

TEST(SliceZoom, APanMovesThePictureWithThePointerAndThePointersVoxelFollows)
{
    const VolumeGrid grid{{40, 40, 30}, {1.0f, 1.0f, 1.0f}};
    const SliceQuad quad = computeSliceQuad(2, 0.5f, grid);
    const int size = 200;
    int centre[3], panned[3], zoomed[3];
    ASSERT_TRUE(voxelUnderPointer(100, 100, size, size, visibleExtent(1.0f, ViewPart()), quad, grid, centre));
    // The picture moved a quarter of the view right: what was at the centre is now there.
    const ViewPart right = pannedPart(ViewPart(), 0.25, 0.0);
    ASSERT_TRUE(voxelUnderPointer(150, 100, size, size, visibleExtent(1.0f, right), quad, grid, panned));
    EXPECT_EQ(panned[0], centre[0]);
    EXPECT_EQ(panned[1], centre[1]);
    // Zoomed four times about the centre, a pixel 40 from it reaches 10 pixels' worth of slice.
    int near[3];
    ASSERT_TRUE(voxelUnderPointer(110, 100, size, size, visibleExtent(1.0f, ViewPart()), quad, grid, near));
    ASSERT_TRUE(voxelUnderPointer(
        140, 100, size, size, visibleExtent(1.0f, zoomedPart(ViewPart(), 0.5, 0.5, 4.0)), quad, grid, zoomed));
    EXPECT_EQ(zoomed[0], near[0]);
}
