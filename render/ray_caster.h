// GPU ray casting in the entry/exit-image style: the clipped volume box rasterised into entry
// and exit images (units 1, 2), the ray-casting pass, and the optional post-processing pass
// through a third image (unit 5). The box geometry itself is render_geometry.h; what the
// shader computes in each pass is shaders/volvis.frag.
#pragma once

#include <GL/glew.h>

#include "render/render_geometry.h"

class Light;
struct ShaderProgram;

// Size of a render target's image as last allocated (0 x 0 = not yet).
struct TargetSize {
    int width = 0;
    int height = 0;
};

class RayCaster {
public:
    RayCaster(Light* light, ShaderProgram* shaderProgram);
    ~RayCaster();   // releases the render targets
    RayCaster(const RayCaster&) = delete;
    RayCaster& operator=(const RayCaster&) = delete;

    void drawVolumeBox() const;
    void renderEntryExit();
    // Into images of this size (a drag frame's are smaller), with the viewport set for them.
    void renderEntryExit(const TargetSize& images);
    void render();

    Light* light;
    ShaderProgram* shaderProgram;
    GLuint entryTexture = 0;
    GLuint exitTexture = 0;
    GLuint entryFramebuffer = 0;
    GLuint exitFramebuffer = 0;
    bool entryExitDirty = true;
    bool axisVisible;
    float* clipXMinus;
    float* clipYMinus;
    float* clipZMinus;
    float* clipXPlus;
    float* clipYPlus;
    float* clipZPlus;
    GLuint postprocessingTexture = 0;
    GLuint postprocessingFramebuffer = 0;
    // A drag frame's smaller picture (unit 15), scaled up over the view.
    GLuint dragTexture = 0;
    GLuint dragFramebuffer = 0;
    bool postprocessingEnabled;
    bool transferFunctionShown;

    // The volume the box is shaped by; set by whoever makes the caster.
    VolumeGrid grid;
    // The clipped box of the grid and the clip values (what drawVolumeBox draws).
    VolumeBox volumeBox() const;
    // Targets are kept across frames and reallocated only when the render area changes size.
    TargetSize entrySize;
    TargetSize exitSize;
    TargetSize postprocessingSize;
    TargetSize dragSize;

private:
    bool entryExitImagesFit(const TargetSize& images) const;
    void drawPostprocessingQuad() const;
    void scaleUpDragPicture(const GLint view[4], GLint destination);
};
