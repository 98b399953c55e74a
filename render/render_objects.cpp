/*
 * Rebuilds the renderer's objects for a volume's grid, deleting each old one just before its
 * successor is made. The colour chooser and transfer-function editor are globals; the light, ray
 * caster and camera belong to the given context. Order matters, because later steps take pointers
 * to objects or settings prepared by earlier ones.
 */
#include "render/render_objects.h"

#include "core/render_context.h"
#include "core/interactive_frames.h"
#include "core/render_state.h"
#include "core/still_frames.h"
#include "gl/shader_program.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"
#include "transfer/color_chooser.h"
#include "transfer/transfer_function_editor.h"
#include "volume/volume.h"

namespace {

// The previous object goes away and its global is cleared before the next one is built, so
// that nothing can reach a half-replaced object.
template <typename T> void discard(T*& current)
{
    T* old = current;
    current = nullptr;
    // Deleting null does nothing, so a pointer with no earlier object needs no check.
    delete old;
}

}   // namespace

VolumeGrid volumeGridOf(const Volume& volume)
{
    VolumeGrid grid;
    grid.counts[0] = volume.sizeX;
    grid.counts[1] = volume.sizeY;
    grid.counts[2] = volume.sizeZ;
    grid.spacing[0] = volume.spacingX;
    grid.spacing[1] = volume.spacingY;
    grid.spacing[2] = volume.spacingZ;
    return grid;
}

void createRenderObjects(const VolumeGrid& grid) { createRenderObjectsFor(grid, renderState, *renderContext); }

void createRenderObjectsFor(const VolumeGrid& grid, RenderState& settings, RenderContext& context)
{
    discard(currentColorChooser);
    currentColorChooser = new ColorChooser(0.5f, 1.2f, 0.7f);

    discard(currentTransferFunctionEditor);
    currentTransferFunctionEditor = new TransferFunctionEditor(2.5f, 0.2f, 4.0f, 1.0f);

    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Points into the editor just built, so it has to be renewed whenever the editor is replaced.
    context.transferFunction = &currentTransferFunctionEditor->transferFunction;

    discard(context.light);
    context.light = new Light(white, white, white, settings.specularExponent);

    discard(context.rayCaster);
    context.rayCaster = new RayCaster(context.light, shaderProgram, settings, stillFrames, interactiveFrames);
    settings.edgeQuadBesideTransferWindow = settings.showTransferFunction == 1;
    context.rayCaster->grid = grid;

    discard(context.camera);
    // The camera is given the address of cameraZoom, not of zoom, so the starting value is copied
    // across before the camera is built.
    settings.cameraZoom = settings.zoom;
    context.camera = new Camera(settings.cameraRotation.data(), &settings.cameraZoom, settings.cameraTranslation.data());

    context.light->uploadLightDirection();
}
