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

TEST(InteractiveFrames, SwitchedOffEveryFrameIsFullQuality)
{
    InteractiveFrames frames;
    frames.enabled = false;
    frames.setDragging(DragSource::TransferFunction, true);
    EXPECT_EQ(frames.stepFactor(), 1.0f);
    frames.setDragging(DragSource::TransferFunction, false);   // no redraw hook: nothing called
    EXPECT_FALSE(frames.dragging());
}

}   // namespace
