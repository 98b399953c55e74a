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
};

// Allocated by the start-up sequence before the shader program; lives for the whole run.
extern RenderContext* renderContext;
