// Interactive frames: while the user drags a camera or light control (rotation, translation,
// zoom) in the panel, the view itself, or a transfer-function point, the ray caster draws cheaper
// frames (a longer step, and a smaller picture scaled up);
// when the last drag ends, one full-quality frame is drawn. Plain state, no GL.
#pragma once

#include <functional>

enum class DragSource { ViewControl, RenderView, TransferFunction };

// How many times as long the ray step is during a drag.
constexpr float interactiveStepFactor = 2.0f;
// Window pixels per drag-frame pixel along each axis: the picture is ray-cast this much
// smaller and scaled up. It grows, up to the largest, while drag frames come slower than
// slowDragFrameMs apart (30 a second: a large volume, few cores, an expensive method), and
// shrinks back a step when the frame, its time scaled by the pixels that step adds, would still
// come in under shrinkShare of that. A frame's fixed costs do not grow with its pixels, so the
// scaled time is more than the frame would take: the size does not swing to and fro.
constexpr int interactivePixelReduction = 2;
constexpr int largestPixelReduction = 4;
constexpr double slowDragFrameMs = 1000.0 / 30.0;
constexpr double shrinkShare = 0.8;

class InteractiveFrames {
public:
    // Whether a drag of the source is in progress. The end of the last drag calls redraw.
    void setDragging(DragSource source, bool dragging);
    bool dragging() const;
    // The step factor for the next frame: interactiveStepFactor during a drag, else 1.
    float stepFactor() const;
    // Window pixels per pixel of the next frame along each axis: 1 without a drag.
    int pixelReduction() const;
    // The time from the last drag frame to this one, in milliseconds.
    void recordDragFrame(double milliseconds);

    bool enabled = true;
    std::function<void()> redraw;   // asks for the full-quality frame after a drag

private:
    bool held[3] = {false, false, false};
    int reduction = interactivePixelReduction;
};

extern InteractiveFrames interactiveFrames;
