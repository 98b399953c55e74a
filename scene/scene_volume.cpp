/*
 * Keeps a second volume beside the viewer's and lends it to code that knows only the process-wide
 * objects. A VolumeSwitch swaps the two sets on construction and swaps them back on destruction,
 * so whatever a load writes in between ends up in the SceneVolume.
 */
#include "scene/scene_volume.h"

#include "core/render_state.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"
#include "render/light.h"
#include "textures/data_set.h"
#include "transfer/color_chooser.h"
#include "transfer/skip_table.h"
#include "transfer/transfer_function_editor.h"

#include <utility>

SceneVolume::~SceneVolume()
{
    delete editor;
    delete chooser;
    glDeleteTextures(1, &textures.intensity);
    glDeleteTextures(maxSlabTextures, textures.slabs);
    glDeleteTextures(1, &textures.gradient);
    glDeleteTextures(1, &textures.coarseGradientTexture);
    glDeleteTextures(1, &textures.boundsTexture);
    glDeleteTextures(1, &textures.values);
    glDeleteTextures(1, &textures.labels);
    glDeleteTextures(1, &textures.labelColors);
    for (int axis = 0; axis < 3; ++axis) {
        deleteSlicePair(textures.slicePairs[axis]);
        deleteSlicePair(textures.valuePairs[axis]);
    }
    glDeleteTextures(2, skipTextures);
}

VolumeSwitch::VolumeSwitch(SceneVolume* volume, const RenderContext& objects)
    : volume(volume)
{
    if (volume == nullptr)
        return;
    // Recorded before anything is rebound; later these would be the scene's own bindings.
    held = volumeBindings();
    exchange();
    bindVolumeTextures();
    // Editor and light may both be null, as before the scene's first load.
    if (currentTransferFunctionEditor)
        currentTransferFunctionEditor->bindTextures();
    if (objects.light)
        objects.light->sendLightDirection();
    // The viewer's overlay lies on the viewer's volume: a scene of its own shows none.
    sendUniformFloat(uniform::overlayOpacity, 0.0f);
}

VolumeSwitch::~VolumeSwitch()
{
    if (volume == nullptr)
        return;
    exchange();
    restoreVolumeBindings(held);
}

// A swap is its own inverse, so constructor and destructor share it. One SceneVolume must not be
// switched in twice at once: the second exchange would bring the viewer's volume back.
void VolumeSwitch::exchange()
{
    std::swap(currentVolume, volume->volume);
    std::swap(brickGrid, volume->grid);
    std::swap(volumeTextures, volume->textures);
    std::swap(skipTextures, volume->skipTextures);
    std::swap(currentTransferFunctionEditor, volume->editor);
    std::swap(currentColorChooser, volume->chooser);
    std::swap(renderState.sliceCountX, volume->sliceCounts[0]);
    std::swap(renderState.sliceCountY, volume->sliceCounts[1]);
    std::swap(renderState.sliceCountZ, volume->sliceCounts[2]);
}
