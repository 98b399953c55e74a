#include "scene/load_sequence.h"

#include "core/render_state.h"
#include "import/dicom_checks.h"
#include "import/scan_volume.h"
#include "import/time_volumes.h"
#include "import/zarr_volume.h"
#include "zarr/zarr_store.h"
#include "render/render_objects.h"
#include "scene/scene_rules.h"
#include "textures/data_set.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <filesystem>

// A reader of files of one volume, which refuses a later volume chosen for the scans.
static VolumeFileReader oneVolumeReader(const VolumeFileReader& reader)
{
    if (viewerScanChoice.volume == 1)
        return reader;
    return [](const std::string& path, Volume&, std::string* error, const VolumeSizeCheck&, SamplePassOutputs*) {
        try {
            checkChosenVolume(path, 1, viewerScanChoice);
        } catch (const ImportError& refusal) {
            reportReadFailure(refusal.what(), error);
        }
        return false;
    };
}

// OME-Zarr stores go to the store reader; scans (by their names, a folder or a DICOM file not
// named as a volume) to the isolated scan reader; ".dat" files and everything else to the
// volume reader, as they always did.
VolumeFileReader volumeReaderFor(const std::string& path)
{
    if (looksLikeZarrStore(path))
        return oneVolumeReader(readStoreVolumeFile);
    const FileKind kind = fileKindOf(path);
    std::error_code error;
    if (kind == FileKind::Scan ||
        (kind != FileKind::Volume && (std::filesystem::is_directory(path, error) || hasDicomSignature(path))))
        return readScanVolumeFile;
    return oneVolumeReader(readVolumeFile);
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
