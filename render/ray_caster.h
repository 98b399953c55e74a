// GPU ray casting in the entry/exit-image style: the clipped volume box rasterised into entry
// and exit images (units 1, 2), the ray-casting pass, and the optional post-processing pass
// through a third image (unit 5). Still frames of an unchanged view are averaged in a float
// image and that average is shown (core/still_frames.h keeps count). The box geometry itself
// is render_geometry.h; what the shader computes in each pass is shaders/volvis.frag.
#pragma once

#include <GL/glew.h>

#include "core/window_state.h"
#include "render/render_geometry.h"

#include <array>
#include <vector>

class InteractiveFrames;
class Light;
class StillFrames;
struct RenderState;
struct ShaderProgram;


// Size of a render target's image as last allocated (0 x 0 = not yet).
struct TargetSize {
    int width = 0;
    int height = 0;
};

// What a view's picture is drawn with besides the settings: when it differs from the last
// frame's, the still frames start again.
struct ViewFrame {
    std::array<double, 16> modelViewProjection{};
    std::array<int, 4> viewport{};
    bool postprocessing = false;
    bool operator==(const ViewFrame& o) const
    {
        return modelViewProjection == o.modelViewProjection && viewport == o.viewport &&
            postprocessing == o.postprocessing;
    }
};

class RayCaster {
public:
    // Draws with the settings given and keeps the view's still frames in still, its drag frames
    // told by interactive; all three outlive it.
    RayCaster(Light* light, ShaderProgram* shaderProgram, const RenderState& settings, StillFrames& still,
        const InteractiveFrames& interactive);
    ~RayCaster();   // releases the render targets
    RayCaster(const RayCaster&) = delete;
    RayCaster& operator=(const RayCaster&) = delete;

    void drawVolumeBox() const;
    // The images of the whole area.
    void renderEntryExit(const RenderArea& area);
    // One frame of the view that covers the area.
    void render(const RenderArea& area);

    Light* light;
    ShaderProgram* shaderProgram;
    GLuint entryTexture = 0;
    GLuint exitTexture = 0;
    GLuint entryFramebuffer = 0;
    GLuint exitFramebuffer = 0;
    const RenderState& settings;
    StillFrames& still;
    const InteractiveFrames& interactive;
    bool entryExitDirty = true;
    GLuint postprocessingTexture = 0;
    GLuint postprocessingFramebuffer = 0;
    // A drag frame's smaller picture (unit 15), scaled up over the view.
    GLuint dragTexture = 0;
    GLuint dragFramebuffer = 0;

    // The volume the box is shaped by; set by whoever makes the caster.
    VolumeGrid grid;
    // The clipped box of the grid and the clip values (what drawVolumeBox draws).
    VolumeBox volumeBox() const;
    // Targets are kept across frames and reallocated only when the render area changes size.
    TargetSize entrySize;
    TargetSize exitSize;
    TargetSize postprocessingSize;
    TargetSize dragSize;
    // The still frames' running average (premultiplied, float) and its framebuffer.
    GLuint accumulationTexture = 0;
    GLuint accumulationFramebuffer = 0;
    TargetSize accumulationSize;
    // The average as the window would show it over black, 8 bits, to compare frame by frame.
    GLuint shownAverageTexture = 0;
    GLuint shownAverageFramebuffer = 0;
    TargetSize shownAverageSize;

private:
    // Into images of this size (a drag frame's are smaller), with the viewport set for them.
    void renderEntryExit(const TargetSize& images);
    bool postprocessingEnabled() const;
    // Targets cover every window pixel up to the area's right and top edge.
    TargetSize areaTargetSize() const;
    void beginAreaPass(GLenum unit, GLuint& texture, GLuint& framebuffer, TargetSize& size,
        GLint internalFormat = GL_RGBA8);
    void bindEntryExitImages() const;
    bool entryExitImagesFit(const TargetSize& images) const;
    void drawPostprocessingQuad() const;
    void scaleUpDragPicture(const GLint view[4], GLint destination);
    // One frame's passes; the last of them draws into framebuffer, blended into the still
    // frames' average with this weight when intoAverage.
    void drawRayCasting(GLuint framebuffer, bool intoAverage, float weight);
    void restartOnNewView();
    // The next frame of the view; false when it went straight to the window, not into the average.
    bool addStillFrame();
    void showStillFrames();
    float largestChangeOfAverage();

    RenderArea area;   // the view's, during a frame
    ViewFrame lastView;
    // The average as read back after the last frame and the one before, to compare.
    std::vector<GLubyte> averageNow;
    std::vector<GLubyte> averageBefore;
};
