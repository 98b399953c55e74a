// One more view of a scene: the window pixels it covers, settings of its own (camera, method,
// step, clipping, ...), its own camera, ray caster and still frames; the volume, the light and
// the transfer function are the scene's. Its operations are a Scene's, on its own settings, so
// that a view is changed as the scene is.
#pragma once

#include "core/interactive_frames.h"
#include "core/render_context.h"
#include "core/render_state.h"
#include "core/still_frames.h"
#include "core/window_state.h"
#include "scene/scene.h"

class View {
public:
    // Starts with the scene's settings and camera, drawing into area; the scene's objects must
    // exist (a volume is loaded) and outlive the view. Its ray caster's drag frames are its own,
    // or those given (a window's, whose drags turn this view's camera).
    View(const Scene& scene, const RenderArea& area, InteractiveFrames* dragFrames = nullptr);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The typed operations on this view.
    Scene& operations() { return ops; }
    const RenderState& settings() const { return ownSettings; }

    // Its uniforms sent and its picture drawn into its area (the caller clears the window):
    // the next of its still frames, or a frame of its own.
    void draw();
    // Whether draw would add a frame to its still frames' average.
    bool accumulating() const { return still.accumulating(); }
    // Something its picture depends on changed: the average and the entry and exit images start
    // again.
    void restartStillFrames();
    // Takes another view's settings (the scene's, as the panel sets them) but shows them in modi.
    void follow(const RenderState& settings, Modi modi);

    RenderArea area;
    // The part of the whole view it shows (all of it unless zoomed or panned).
    ViewPart part;

private:
    RenderState ownSettings;
    StillFrames still;
    InteractiveFrames interactive;
    RenderContext ownObjects;
    Scene ops;
};
