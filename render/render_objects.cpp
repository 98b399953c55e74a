#include "render/render_objects.h"

#include "render/render_context.h"

RenderContext* renderContext = nullptr;
Light* currentLight = nullptr;
RayCaster* currentRayCaster = nullptr;
Camera* currentCamera = nullptr;

void createRenderObjects() {}
