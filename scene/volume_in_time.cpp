/*
 * Shows another volume of a scene's time series and remakes what depends on its samples. The work
 * runs on the process-wide objects while a VolumeSwitch holds the scene's volume there.
 */
#include "scene/volume_in_time.h"

#include "scene/scene.h"
#include "scene/scene_volume.h"
#include "textures/data_set.h"
#include "transfer/transfer_function_editor.h"
#include "volume/volume_bricks.h"
#include "volume/volume_series.h"

namespace {

const Volume& volumeOf(Scene& scene) { return scene.volume != nullptr ? scene.volume->volume : currentVolume; }

}   // namespace

int volumeCountInTime(Scene& scene) { return seriesVolumeCount(volumeOf(scene)); }

int shownVolumeInTime(Scene& scene) { return shownSeriesVolume(volumeOf(scene)); }

bool showVolumeInTime(Scene& scene, int index)
{
    // Must come before any use of currentVolume; its destructor restores the viewer's volume on
    // either return.
    const VolumeSwitch current(scene.volume, scene.objects);
    if (!showSeriesVolume(currentVolume, index))
        return false;
    computeBrickGrid(currentVolume, brickGrid);
    uploadIntensityTexture();
    uploadGradientTexture(GradientReports::none);
    if (currentTransferFunctionEditor != nullptr) {
        currentTransferFunctionEditor->computeHistogram();
        currentTransferFunctionEditor->rebuildLookupTexture();   // classifies the new bricks
    }
    return true;
}

// The shown index is read before the switch, while scene.volume still holds the scene's own
// volume.
bool stepVolumeInTime(Scene& scene, int steps) { return showVolumeInTime(scene, shownVolumeInTime(scene) + steps); }
