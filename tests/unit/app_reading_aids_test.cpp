// The arithmetic behind reading a volume in the views: the window and level of a right drag,
// the voxel under the pointer and its readout, the slice view's edge labels and the standard
// views' rotations.
#include "app/density_window.h"
#include "scene/view_layout.h"
#include "app/slice_pointer.h"
#include "app/view_controls.h"
#include "app/window_presets.h"
#include "render/camera.h"
#include "render/orientation.h"
#include "scene/overlay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ScanFacts ctWindow()
{
    ScanFacts scan;
    scan.windowKnown = true;
    scan.windowLow = -1000.0;
    scan.windowHigh = 3095.0;   // one scan unit per stored step
    return scan;
}

}   // namespace

TEST(DensityWindow, ASidewaysDragWidensAndAnUpwardDragRaisesTheLevel)
{
    const DensityWindow full;
    struct Case {
        float dx, dy, width, level;
    } const cases[] = {
        {0, 0, 1.0f, 0.5f},
        {-256, 0, 0.5f, 0.5f},    // half a 512-pixel drag to the left: half as wide
        {0, -128, 1.0f, 0.75f},   // up: a higher level, so a darker picture
        {-256, 64, 0.5f, 0.375f},
        {-4000, 0, 1.0f / 4095.0f, 0.5f},   // never narrower than one stored step
    };
    for (const Case& c : cases) {
        const DensityWindow w = draggedWindow(full, c.dx, c.dy);
        EXPECT_NEAR(w.width(), c.width, 1e-6f) << c.dx << ", " << c.dy;
        EXPECT_NEAR(w.level(), c.level, 1e-6f) << c.dx << ", " << c.dy;
    }
}

TEST(DensityWindow, TextGivesStoredValuesAndTheScansWhereKnown)
{
    DensityWindow w;
    w.low = 0.25f;
    w.high = 0.75f;
    EXPECT_EQ(windowText(w, ScanFacts()), "Window 2047.5 at level 2047.5");
    EXPECT_EQ(windowText(w, ctWindow()), "Window 2047.5 at level 2047.5 (scan 2047.5 at 1047.5)");
}

TEST(SlicePointer, EachPixelOfTheSliceNamesTheVoxelUnderIt)
{
    // A 200 x 100 view (aspect 2: 2.8 x 1.4 units) showing the z slice of a 4 x 2 x 3 grid;
    // the quad is 1 x 0.5 units, so 1/4 unit (about 17.9 pixels) per voxel across.
    VolumeGrid grid;
    grid.counts[0] = 4;
    grid.counts[1] = 2;
    grid.counts[2] = 3;
    const SliceQuad quad = computeSliceQuad(2, 0.9f, grid);
    struct Case {
        int x, y;
        bool inside;
        int voxel[3];
    } const cases[] = {
        {100, 50, true, {2, 0, 2}},   // just right of and below the centre
        {99, 49, true, {1, 1, 2}},
        {65, 66, true, {0, 0, 2}},    // lower left corner
        {134, 33, true, {3, 1, 2}},   // upper right
        {60, 50, false, {}},          // left of the slice
        {100, 10, false, {}},         // above it
    };
    for (const Case& c : cases) {
        int voxel[3] = {-1, -1, -1};
        const bool inside = voxelUnderPointer(c.x, c.y, 200, 100, 2.0f, quad, grid, voxel);
        EXPECT_EQ(inside, c.inside) << c.x << ", " << c.y;
        if (!inside || !c.inside)
            continue;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(voxel[axis], c.voxel[axis]) << c.x << ", " << c.y << " axis " << axis;
    }
}

TEST(SlicePointer, TheOtherPlanesCrossTheSliceWhereTheyCutIt)
{
    // The line crosses the voxel its plane cuts: the pointer there names that voxel again.
    const VolumeGrid grid{{40, 30, 20}, {1.0f, 1.0f, 2.0f}};
    const struct {
        int direction, axis;
        float position;
        bool vertical;
        float fraction;
    } cases[] = {{2, 0, 0.25f, true, 0.25f}, {2, 1, 0.75f, false, 0.75f}, {1, 0, 0.5f, true, 0.5f},
        {1, 2, 0.2f, false, 0.8f}, {0, 1, 0.2f, true, 0.8f}, {0, 2, 0.9f, false, 0.1f}};
    for (const auto& c : cases) {
        const SliceQuad quad = computeSliceQuad(c.direction, 0.5f, grid);
        QuadLine line;
        ASSERT_TRUE(planeOnQuad(quad, c.axis, c.position, line)) << c.direction << " " << c.axis;
        EXPECT_EQ(line.vertical, c.vertical) << c.direction << " " << c.axis;
        EXPECT_NEAR(line.fraction, c.fraction, 1e-6) << c.direction << " " << c.axis;
        const int size = 200;
        const float across = line.vertical ? line.fraction : 0.5f, upwards = line.vertical ? 0.5f : line.fraction;
        const ProjectionExtent e = projectionExtent(1.0f);
        const float u = (across - 0.5f) * quad.width, v = (upwards - 0.5f) * quad.height;
        const int x = int((u - e.left) / (e.right - e.left) * size), y = int((e.top - v) / (e.top - e.bottom) * size);
        int voxel[3];
        ASSERT_TRUE(voxelUnderPointer(x, y, size, size, 1.0f, quad, grid, voxel));
        EXPECT_NEAR(voxel[c.axis], c.position * grid.counts[c.axis], 1.0) << c.direction << " " << c.axis;
    }
    QuadLine line;
    EXPECT_FALSE(planeOnQuad(computeSliceQuad(2, 0.5f, grid), 2, 0.5f, line)) << "the slice's own axis";
    EXPECT_FALSE(planeOnQuad(computeSliceQuad(2, 0.5f, grid), 0, 1.5f, line)) << "beyond the quad";
}

// One view width drags a scan's window across its whole range: the values' span where the
// viewer keeps them (here four windows wide), else the initial window; a volume keeps its step.
TEST(DensityWindow, ADragAcrossTheViewCoversTheScansRange)
{
    struct Case {
        ScanFacts scan;
        double span;
        int width;
        float scale;
    } const cases[] = {
        {ScanFacts(), 0.0, 800, defaultWindowDragScale},
        {ctWindow(), 0.0, 800, 1.0f / 800.0f},
        {ctWindow(), 4.0 * 4095.0, 800, 4.0f / 800.0f},
        {ctWindow(), 4.0 * 4095.0, 0, defaultWindowDragScale},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(windowDragScale(c.scan, c.span, c.width), c.scale) << c.span << ", " << c.width;
}

TEST(SlicePointer, ReadoutTellsTheVoxelTheStoredValueAndTheScansValue)
{
    const int voxel[3] = {12, 0, 7};
    EXPECT_EQ(voxelReadout(voxel, 2047.0f / 4095.0f, ScanFacts()), "Voxel 13, 1, 8: 2047");
    EXPECT_EQ(voxelReadout(voxel, 2047.0f / 4095.0f, ctWindow()), "Voxel 13, 1, 8: 2047, scan 1047");
}

// With an overlay the readout adds its value there, and a label's name from its table.
TEST(SlicePointer, ReadoutAddsTheOverlaysValueAndLabelName)
{
    Volume volume = volumeOfDensities(4, 1, 1, {0.0f, 0.25f, 0.5f, 1.0f});
    SceneOverlay overlay;
    overlay.file = "labels.nii";
    overlay.volume = volumeOfDensities(3, 1, 1, {0.0f, 0.0f, 0.0f});
    overlay.volume.values.samples.assign(3, 0);
    overlay.volume.values.samples[1] = 7;
    overlay.volume.values.step = 1.0;
    const int first[3] = {0, 0, 0}, second[3] = {1, 0, 0}, beyond[3] = {3, 0, 0};
    EXPECT_EQ(readoutWithOverlay(volume, SceneOverlay(), second), volumeReadout(volume, second)) << "no overlay";
    EXPECT_EQ(readoutWithOverlay(volume, overlay, first), "Voxel 1, 1, 1: 0, overlay 0");
    EXPECT_EQ(readoutWithOverlay(volume, overlay, second), "Voxel 2, 1, 1: 1024, overlay 7");
    EXPECT_EQ(readoutWithOverlay(volume, overlay, beyond), "Voxel 4, 1, 1: 4095, overlay outside");
    overlay.colorTable = "labels.txt";
    overlay.labels.setName(7, "Precentral_L");
    EXPECT_EQ(readoutWithOverlay(volume, overlay, second), "Voxel 2, 1, 1: 1024, overlay 7 Precentral_L");
}

TEST(Orientation, SliceEdgesAreLabelledWithThePatientsSidesOrTheAxes)
{
    struct Case {
        int direction;
        bool known;
        EdgeLabels labels;   // left, right, top, bottom
    } const cases[] = {
        {0, true, {"A", "P", "S", "I"}},   // sagittal: the face on the left, the head up
        {1, true, {"R", "L", "S", "I"}},   // coronal: the patient's right on the left
        {2, true, {"R", "L", "A", "P"}},   // axial: the face up
        {7, true, {"R", "L", "A", "P"}},
        {0, false, {"+y", "-y", "-z", "+z"}},
        {2, false, {"-x", "+x", "+y", "-y"}},
    };
    for (const Case& c : cases) {
        const EdgeLabels l = sliceEdgeLabels(c.direction, c.known);
        EXPECT_EQ(l.left + l.right + l.top + l.bottom, c.labels.left + c.labels.right + c.labels.top + c.labels.bottom)
            << c.direction << (c.known ? " known" : " unknown");
    }
}

// Oblique and tilted scans are shown in their own axes: their sides are marked as approximate.
TEST(Orientation, ApproximateSidesAreMarked)
{
    const EdgeLabels l = markedApproximate(sliceEdgeLabels(2, true), true);
    EXPECT_EQ(l.left + l.right + l.top + l.bottom, "~R~L~A~P");
    const EdgeLabels same = markedApproximate(sliceEdgeLabels(2, true), false);
    EXPECT_EQ(same.left + same.right + same.top + same.bottom, "RLAP");
    EXPECT_EQ(markedApproximate("", true), "");
}

TEST(Orientation, StandardViewsTurnTheirSideToTheEyeWithTheHeadUp)
{
    struct Case {
        StandardView view;
        int eyeAxis, upAxis;   // signed volume axis (1 = +x, -3 = -z) towards the eye, and up
    } const cases[] = {
        {StandardView::Anterior, 2, -3}, {StandardView::Posterior, -2, -3}, {StandardView::Left, 1, -3},
        {StandardView::Right, -1, -3}, {StandardView::Superior, -3, 2}, {StandardView::Inferior, 3, 2},
    };
    const float translation[2] = {0.0f, 0.0f};
    for (float zoom : {1.0f, -1.0f}) {
        const CameraLookAt look = cameraLookAt(zoom, translation);
        float lookAt[16], rotation[16], modelView[16];
        lookAtRotation(look, lookAt);
        for (const Case& c : cases) {
            standardViewRotation(c.view, look, rotation);
            multiplyMatrices(lookAt, rotation, modelView);
            auto eyeComponent = [&](int signedAxis, int eyeRow) {
                const int axis = std::abs(signedAxis) - 1;
                return (signedAxis > 0 ? 1.0f : -1.0f) * modelView[axis * 4 + eyeRow];
            };
            EXPECT_NEAR(eyeComponent(c.eyeAxis, 2), 1.0f, 1e-5f) << int(c.view) << " zoom " << zoom;
            EXPECT_NEAR(eyeComponent(c.upAxis, 1), 1.0f, 1e-5f) << int(c.view) << " zoom " << zoom;
        }
    }
}

namespace {

// The CT windows and typed ones in the scan's values: the density window they give.
TEST(WindowPresets, GiveTheDensitiesOfTheirValues)
{
    ScanFacts ct;
    ct.windowKnown = true;
    ct.windowLow = -1024;
    ct.windowHigh = 3071;   // 4095 values: a density step is one value
    const struct {
        double width, level;
        bool known;
        float low, high;   // in stored steps
    } cases[] = {{80, 40, true, 1024, 1104}, {1500, -600, true, -326, 1174}, {1, 0, true, 1023.5f, 1024.5f},
        {0.5, 0, false, 0, 0}, {-10, 0, false, 0, 0}};
    for (const auto& c : cases) {
        DensityWindow window;
        EXPECT_EQ(windowOfValues(c.width, c.level, ct, window), c.known) << c.width;
        if (c.known) {
            EXPECT_NEAR(window.low * 4095.0f, c.low, 1e-2) << c.width;
            EXPECT_NEAR(window.high * 4095.0f, c.high, 1e-2) << c.width;
        }
    }
    DensityWindow stored;   // no scan window: stored values
    ASSERT_TRUE(windowOfValues(4095, 2047.5, ScanFacts(), stored));
    EXPECT_FLOAT_EQ(stored.low, 0.0f);
    EXPECT_FLOAT_EQ(stored.high, 1.0f);
    EXPECT_STREQ(windowPresetOf('o')->name, "bone");
    EXPECT_EQ(windowPresetOf('z'), nullptr);
}

TEST(WindowTyping, TakesTwoNumbersUntilEnterAndNothingElse)
{
    const struct {
        const char* keys;
        bool done;
        double width, level;   // when done with two numbers
        bool numbers;
    } cases[] = {{"400 40\r", true, 400, 40, true}, {"1500 -600\r", true, 1500, -600, true},
        {"40x0  4a0\r", true, 400, 40, true}, {"4000\b\b 5\r", true, 40, 5, true}, {"400\r", true, 0, 0, false},
        {"1 2 3\r", true, 0, 0, false}, {"1-2 3\r", true, 0, 0, false}, {"400 40\x1b", false, 0, 0, false}};
    for (const auto& c : cases) {
        WindowTyping typing;
        typing.begin();
        WindowTyping::Step last = WindowTyping::Step::Typing;
        for (const char* k = c.keys; *k != '\0'; ++k)
            last = typing.feed(*k);
        EXPECT_EQ(last, c.done ? WindowTyping::Step::Done : WindowTyping::Step::Cancelled) << c.keys;
        EXPECT_FALSE(typing.active());
        if (!c.done)
            continue;
        double width = 0, level = 0;
        EXPECT_EQ(typing.values(width, level), c.numbers) << c.keys;
        if (c.numbers) {
            EXPECT_EQ(width, c.width) << c.keys;
            EXPECT_EQ(level, c.level) << c.keys;
        }
    }
    WindowTyping idle;
    EXPECT_EQ(idle.feed('1'), WindowTyping::Step::Ignored);
    idle.begin();
    idle.feed('8');
    EXPECT_EQ(idle.prompt(), "Window and level: 8_");
}

// A scan's window is dragged across its whole range over the view's width.
TEST(DensityWindowDrag, ScalesWithTheDensityPerPixel)
{
    const DensityWindow full;
    EXPECT_FLOAT_EQ(draggedWindow(full, 704.0f, 0.0f, 1.0f / 704.0f).width(), 2.0f);
    EXPECT_FLOAT_EQ(draggedWindow(full, 512.0f, 0.0f).width(), 2.0f);
}

}   // namespace
