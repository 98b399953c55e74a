// Interactive frames: while the user drags a camera or light control (rotation, translation,
// zoom) in the panel, the view itself, or a transfer-function point, the ray caster draws cheaper frames (a longer step);
// when the last drag ends, one full-quality frame is drawn. Plain state, no GL.
#pragma once

#include <functional>

enum class DragSource { ViewControl, RenderView, TransferFunction };

// How many times as long the ray step is during a drag.
constexpr float interactiveStepFactor = 2.0f;

class InteractiveFrames {
public:
    // Whether a drag of the source is in progress. The end of the last drag calls redraw.
    void setDragging(DragSource source, bool dragging);
    bool dragging() const;
    // The step factor for the next frame: interactiveStepFactor during a drag, else 1.
    float stepFactor() const;

    bool enabled = true;
    std::function<void()> redraw;   // asks for the full-quality frame after a drag

private:
    bool held[3] = {false, false, false};
};

extern InteractiveFrames interactiveFrames;
