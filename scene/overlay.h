// A second volume laid over a scene's volume (-overlay, --overlay, an options file's "overlay"):
// its file, opacity and colours, where it lies among the volume's voxels, and its textures. The
// shader colours the slice and every ray-casting method with it (OVERLAY 1, gl/shader_constants.h);
// without one the programs are those without its code.
#pragma once

#include "overlay/overlay_colors.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_textures.h"
#include "volume/volume.h"

#include <string>

inline constexpr float defaultOverlayOpacity = 0.5f;
// What one key press changes the opacity by.
inline constexpr float overlayOpacityStep = 0.1f;

struct SceneOverlay {
    std::string file;   // as given; empty: no overlay
    // The colour table of a label map (the one named, else one beside the file); empty: the
    // colour map colours its values.
    std::string colorTable;
    LabelTable labels;
    float opacity = defaultOverlayOpacity;
    bool shown = true;
    Volume volume;   // its own voxels, for the readout
    OverlayPlacement placement;
    OverlayTextures textures;
    bool active() const { return !file.empty(); }
};

// The overlay of the volume being loaded or drawn (the default scene's).
extern SceneOverlay currentOverlay;

// path read, placed over volume and its textures made into overlay; empty, or why it is not laid
// over (overlay is then as it was). colorTable: the label map's table; empty: one beside path,
// else the colour map.
std::string readOverlay(
    const std::string& path, const std::string& colorTable, const Volume& volume, SceneOverlay& overlay);

// "Overlay 'aal.nii.gz' not laid over: why", the status line's and the error stream's words.
std::string overlayRefusalText(const std::string& path, const std::string& why);

// The overlay's value at the volume's voxel; false beyond the overlay.
bool overlayValueAt(const SceneOverlay& overlay, const int voxel[3], double& value);
// The label's name in the overlay's table; empty without one.
std::string overlayLabelName(const SceneOverlay& overlay, double value);
