// A volume of a scene's own beside the viewer's. The upload and drawing code reads the volume
// being loaded or drawn, and what was made from it, through process-wide objects
// (currentVolume, brickGrid, volumeTextures, skipTextures, currentTransferFunctionEditor,
// currentColorChooser); the viewer's scene keeps its volume there. A scene with a volume of its
// own keeps it in a SceneVolume and switches it in with a VolumeSwitch for each load and draw:
// this is the one place where those objects change hands.
#pragma once

#include "core/render_context.h"
#include "textures/data_set.h"
#include "textures/volume_textures.h"
#include "volume/brick_grid.h"
#include "volume/volume.h"

#include <GL/glew.h>

class ColorChooser;
class TransferFunctionEditor;

struct SceneVolume {
    SceneVolume() = default;
    // Its textures and transfer-function editor go with it (a context must be current).
    ~SceneVolume();
    SceneVolume(const SceneVolume&) = delete;
    SceneVolume& operator=(const SceneVolume&) = delete;

    Volume volume;
    BrickGrid grid;
    VolumeTextures textures;
    GLuint skipTextures[2] = {};
    TransferFunctionEditor* editor = nullptr;
    ColorChooser* chooser = nullptr;
    // The slice counts of the volume: the upload writes renderState's, which hold these while
    // the volume is switched in.
    int sliceCounts[3] = {};
};

// While it lives, the scene's volume is the process's current one, its textures on their units
// and its shape and light in the shader, and the viewer's overlay hidden; afterwards the viewer's
// again, units and uniforms as they were. Null: the viewer's scene, for which nothing changes hands.
class VolumeSwitch {
public:
    VolumeSwitch(SceneVolume* volume, const RenderContext& objects);
    ~VolumeSwitch();
    VolumeSwitch(const VolumeSwitch&) = delete;
    VolumeSwitch& operator=(const VolumeSwitch&) = delete;

private:
    void exchange();

    SceneVolume* volume;
    VolumeBindings held;   // the viewer's, put back afterwards
};
