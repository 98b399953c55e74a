#include "core/interactive_frames.h"

#include <gtest/gtest.h>

namespace {

struct Step {
    DragSource source;
    bool dragging;
    float factorAfter;
    int redrawsAfter;   // full-quality frames asked for so far
};

// Drags of both sources, one after the other and overlapping: the step is longer while any
// drag is held, and only the end of the last one asks for the full-quality frame, once.
TEST(InteractiveFrames, TheStepFollowsTheDragsAndTheLastEndRedraws)
{
    InteractiveFrames frames;
    int redraws = 0;
    frames.redraw = [&] { ++redraws; };
    const float drag = interactiveStepFactor;
    const Step steps[] = {
        {DragSource::ViewControl, false, 1.0f, 0},   // no drag: nothing to end
        {DragSource::ViewControl, true, drag, 0},
        {DragSource::ViewControl, true, drag, 0},   // every panel frame of the drag says so
        {DragSource::ViewControl, false, 1.0f, 1},
        {DragSource::ViewControl, false, 1.0f, 1},
        {DragSource::TransferFunction, true, drag, 1},
        {DragSource::ViewControl, true, drag, 1},
        {DragSource::TransferFunction, false, drag, 1},   // the other drag goes on
        {DragSource::ViewControl, false, 1.0f, 2},
        {DragSource::RenderView, true, drag, 2},
        {DragSource::RenderView, false, 1.0f, 3},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(index++);
        frames.setDragging(s.source, s.dragging);
        EXPECT_EQ(frames.stepFactor(), s.factorAfter);
        EXPECT_EQ(frames.dragging(), s.factorAfter != 1.0f);
        EXPECT_EQ(redraws, s.redrawsAfter);
    }
}

// Drag frames are half the view's width and height; slower ones than 30 a second (a large
// volume) make the next smaller still, down to a quarter, and ones quick enough to take more
// pixels bring it back to a half. Full frames are 1.
TEST(InteractiveFrames, DragFramesShrinkWhileTheyComeSlowly)
{
    InteractiveFrames frames;
    EXPECT_EQ(frames.pixelReduction(), 1);
    frames.setDragging(DragSource::RenderView, true);
    struct Frame {
        double milliseconds;
        int reductionAfter;
    } drag[] = {{30.0, 2}, {40.0, 3}, {35.0, 4}, {200.0, 4}, {20.0, 4}, {10.0, 3}, {15.0, 3}, {5.0, 2}, {5.0, 2}};
    EXPECT_EQ(frames.pixelReduction(), interactivePixelReduction);
    for (const Frame& f : drag) {
        frames.recordDragFrame(f.milliseconds);
        EXPECT_EQ(frames.pixelReduction(), f.reductionAfter) << f.milliseconds;
    }
    frames.setDragging(DragSource::RenderView, false);
    EXPECT_EQ(frames.pixelReduction(), 1);
}

TEST(InteractiveFrames, SwitchedOffEveryFrameIsFullQuality)
{
    InteractiveFrames frames;
    frames.enabled = false;
    frames.setDragging(DragSource::TransferFunction, true);
    EXPECT_EQ(frames.stepFactor(), 1.0f);
    EXPECT_EQ(frames.pixelReduction(), 1);
    frames.setDragging(DragSource::TransferFunction, false);   // no redraw hook: nothing called
    EXPECT_FALSE(frames.dragging());
}

}   // namespace
