#include "scene/load_sequence.h"

#include "core/render_state.h"
#include "import/dicom_checks.h"
#include "import/scan_volume.h"
#include "import/zarr_volume.h"
#include "zarr/zarr_store.h"
#include "render/render_objects.h"
#include "scene/scene_rules.h"
#include "textures/data_set.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <filesystem>

// OME-Zarr stores go to the store reader; scans (by their names, a folder or a DICOM file not
// named as a volume) to the isolated scan reader; ".dat" files and everything else to the
// volume reader, as they always did.
VolumeFileReader volumeReaderFor(const std::string& path)
{
    if (looksLikeZarrStore(path))
        return readStoreVolumeFile;
    const FileKind kind = fileKindOf(path);
    std::error_code error;
    if (kind == FileKind::Scan ||
        (kind != FileKind::Volume && (std::filesystem::is_directory(path, error) || hasDicomSignature(path))))
        return readScanVolumeFile;
    return readVolumeFile;
}

template <class Step, class... Arguments> static void run(const Step& step, const Arguments&... arguments)
{
    if (step)
        step(arguments...);
}

bool loadDataSet(const std::string& path, const LoadSteps& steps)
{
    std::string error;
    if (!readAndUploadVolume(path, error, steps.reader ? steps.reader : volumeReaderFor(path))) {
        run(steps.reportFailure, error);
        return false;
    }
    run(steps.refreshSliceControls);
    run(steps.createRenderObjects, volumeGridOf(currentVolume));
    uploadGradientTexture();
    run(steps.markLoaded, path);
    return true;
}
