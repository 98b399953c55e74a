/*
 * Runs one volume load from path to status line. A reader is chosen from the path, the volume is
 * read and uploaded, and then the steps run in a fixed order on the new currentVolume. A failed
 * read runs reportFailure and none of the later steps.
 */
#include "app/load_sequence.h"

#include "app/view_controls.h"
#include "import/conversion.h"
#include "import/dicom_checks.h"
#include "import/scan_volume.h"
#include "import/zarr_volume.h"
#include "zarr/zarr_store.h"
#include "panel/control_actions.h"
#include "panel/panel_rules.h"
#include "render/render_objects.h"
#include "core/render_state.h"
#include "volume/data_set.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <filesystem>

LoadSteps programLoadSteps()
{
    LoadSteps steps;
    steps.refreshSliceControls = refreshSliceControls;
    steps.createRenderObjects = createRenderObjects;
    steps.markLoaded = [](const std::string& path) {
        markLoaded(path);
        rememberLoadedCamera();
    };
    steps.reportFailure = reportLoadFailure;
    return steps;
}

// OME-Zarr stores go to the store reader; scans (by their names, a folder or a DICOM file not
// named as a volume) to the isolated scan reader; ".dat" files and everything else to the
// volume reader, as they always did.
static VolumeFileReader volumeReaderFor(const std::string& path)
{
    // Asked first, because a store on disk is a folder and would pass the directory test below as
    // a scan.
    if (looksLikeZarrStore(path))
        return readStoreVolumeFile;
    const FileKind kind = fileKindOf(path);
    // With an error code, a path that cannot be examined counts as no directory instead of
    // throwing.
    std::error_code error;
    // A name known as a volume's is not looked up on disk; the signature is read only when the
    // path is no directory.
    if (kind == FileKind::Scan ||
        (kind != FileKind::Volume && (std::filesystem::is_directory(path, error) || hasDicomSignature(path))))
        return readScanVolumeFile;
    return readVolumeFile;
}

template <class Step, class... Arguments> static void run(const Step& step, const Arguments&... arguments)
{
    // A step left unset is skipped, so callers fill in only those they need.
    if (step)
        step(arguments...);
}

bool loadDataSet(const std::string& path, const LoadSteps& steps)
{
    std::string error;
    // A reader given in the steps takes precedence over the choice by path.
    if (!readAndUploadVolume(path, error, steps.reader ? steps.reader : volumeReaderFor(path))) {
        run(steps.reportFailure, error);
        return false;
    }
    run(steps.refreshSliceControls);
    // Only valid after the upload, as the grid comes from the volume just read.
    run(steps.createRenderObjects, volumeGridOf(currentVolume));
    uploadGradientTexture();
    run(steps.markLoaded, path);
    // The notes are added to the status text after markLoaded, each only where it applies.
    if (looksLikeZarrStore(path))
        renderState.statusText += ", store level " + std::to_string(loadedStoreLevel);
    if (shownLevel > 0)
        renderState.statusText += ", shown at " + levelFraction(shownLevel) + " resolution";
    if (const std::string note = obliqueNote(currentVolume.scan.obliqueDegrees); !note.empty())
        renderState.statusText += ", " + note;
    return true;
}

bool loadDataSet(std::string path) { return loadDataSet(path, programLoadSteps()); }
