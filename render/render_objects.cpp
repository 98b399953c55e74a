#include "render/render_objects.h"

#include "core/render_context.h"
#include "core/render_state.h"
#include "gl/shader_program.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"
#include "transfer/color_chooser.h"
#include "transfer/transfer_function_editor.h"

Light* currentLight = nullptr;
RayCaster* currentRayCaster = nullptr;
Camera* currentCamera = nullptr;

namespace {

// The previous object goes away and its global is cleared before the next one is built, so
// that nothing can reach a half-replaced object.
template <typename T> void discard(T*& current)
{
    T* old = current;
    current = nullptr;
    delete old;
}

}   // namespace

void createRenderObjects()
{
    discard(currentColorChooser);
    currentColorChooser = new ColorChooser(0.5f, 1.2f, 0.7f);

    discard(currentTransferFunctionEditor);
    currentTransferFunctionEditor = new TransferFunctionEditor(2.5f, 0.2f, 4.0f, 1.0f);

    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    discard(currentLight);
    currentLight = new Light(white, white, white, renderState.specularExponent);

    discard(currentRayCaster);
    currentRayCaster = new RayCaster(currentLight, shaderProgram);

    discard(currentCamera);
    currentCamera = new Camera(renderState.cameraRotation, renderState.zoom, renderState.cameraTranslation);

    if (renderContext == nullptr)
        renderContext = new RenderContext();
    renderContext->camera = currentCamera;
    renderContext->light = currentLight;
    renderContext->transferFunction = &currentTransferFunctionEditor->transferFunction;
    renderContext->rayCaster = currentRayCaster;

    currentLight->uploadLightDirection();
}
