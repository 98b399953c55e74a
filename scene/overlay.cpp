/*
 * Reads a second volume file, places it on the voxels of a loaded volume, turns it into textures,
 * and answers which value and label name lie at a voxel. readOverlay checks and uploads with
 * locals and writes to the caller's overlay only after the last step that can refuse, so a refusal
 * leaves the earlier overlay as it was. overlayValueAt and overlayLabelName then work from the
 * voxels, placement and table stored there.
 */
#include "scene/overlay.h"

#include "scene/load_sequence.h"
#include "textures/volume_textures.h"

#include <cmath>
#include <utility>

SceneOverlay currentOverlay;

namespace {

// The overlay's textures are the volume's voxels at full resolution in one texture.
std::string unfitVolume()
{
    if (volumeTextures.slabLayout.count > 1 || volumeTextures.shownLevel > 0)
        return "the volume is too large for one texture, and the overlay is kept on its voxels";
    return "";
}

}   // namespace

std::string readOverlay(
    const std::string& path, const std::string& colorTable, const Volume& volume, SceneOverlay& overlay)
{
    if (std::string why = unfitVolume(); !why.empty())
        return why;
    const std::string tableFile = colorTable.empty() ? colorTableBeside(path) : colorTable;
    LabelTable labels;
    if (std::string reason; !tableFile.empty() && !readColorTable(tableFile, labels, reason))
        return reason;
    Volume read;
    std::string error;
    if (!volumeReaderFor(path)(path, read, &error, VolumeSizeCheck(), nullptr))
        return error.empty() ? "it cannot be read" : error;
    OverlayPlacement placement;
    if (std::string why = placeOverlay(volume, read, placement); !why.empty())
        return why;
    const OverlayColors colors = tableFile.empty() ? colorMapOf(read) : labelColorsOf(read, labels);
    const ResampledOverlay resampled = resampleOverlay(volume, read, placement, colors);
    if (resampled.inside == 0)
        return "it does not overlap the volume";
    OverlayTextures textures;
    if (!uploadOverlayTextures(
            textures, volume.sizeX, volume.sizeY, volume.sizeZ, resampled.indices, colors.palette))
        return "the graphics driver refused its textures";
    // The old textures are deleted while overlay still holds their handles. opacity and shown are
    // not assigned here, so a new file keeps the settings of the one before.
    deleteOverlayTextures(overlay.textures);
    overlay.file = path;
    overlay.colorTable = tableFile;
    overlay.labels = std::move(labels);
    overlay.volume = std::move(read);
    overlay.placement = placement;
    overlay.textures = textures;
    return "";
}

std::string overlayRefusalText(const std::string& path, const std::string& why)
{
    return "Overlay '" + path + "' not laid over: " + why;
}

bool overlayValueAt(const SceneOverlay& overlay, const int voxel[3], double& value)
{
    int found[3];
    if (!overlay.active() || !overlayVoxelOf(overlay.placement, overlay.volume, voxel, found))
        return false;
    value = overlayValue(overlay.volume, overlay.volume.indexOf(found[0], found[1], found[2]));
    return true;
}

std::string overlayLabelName(const SceneOverlay& overlay, double value)
{
    // Only whole numbers from 0 to largestLabel are looked up: 3.0 is, while 3.5 and -1 give an
    // empty name. NaN fails the floor comparison too, so the cast below never sees it.
    if (overlay.colorTable.empty() || value != std::floor(value) || value < 0.0 ||
        value > double(largestLabel))
        return "";
    return overlay.labels.nameOf(int64_t(value));
}
