// GPU ray casting in the entry/exit-image style: the clipped volume box rasterised into entry
// and exit images (units 1, 2), the ray-casting pass, and the optional post-processing pass
// through a third image (unit 5).
#pragma once

#include <GL/glew.h>

class Light;
struct ShaderProgram;

class RayCaster {
public:
    RayCaster(Light* light, ShaderProgram* shaderProgram);

    void drawVolumeBox() const;
    void renderEntryExit();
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
    bool postprocessingEnabled;
    bool transferFunctionShown;
};
