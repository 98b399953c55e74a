// RenderContext: the current per-load renderer objects, filled by createRenderObjects after
// every successful volume load; the options file reaches the scene through it.
#pragma once

class Camera;
class Light;
class TransferFunction;
class RayCaster;

struct RenderContext {
    Camera* camera = nullptr;
    Light* light = nullptr;
    TransferFunction* transferFunction = nullptr;
    RayCaster* rayCaster = nullptr;
    // The solid cone at the tip of each axis ("Show axis"), from the window system's library:
    // the viewer gives GLUT's, and a scene drawn without a window shows no axes.
    void (*axisCone)() = nullptr;
};

// Points to the process's one context for the whole run, empty until the first load; never
// null (tools and tests may point it to one of their own).
extern RenderContext* renderContext;
