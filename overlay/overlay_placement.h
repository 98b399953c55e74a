// Where a volume laid over another lies among the other's voxels, and its palette indices
// resampled onto them (nearest voxel: labels are never mixed). Two scans that say where their
// voxels lie (ScanGeometry) are placed through their millimetres; others only on the same grid,
// voxel for voxel. Plain C++, no GL.
#pragma once

#include "overlay/overlay_colors.h"
#include "volume/volume.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct OverlayPlacement {
    // The overlay's voxel = the affine's three rows times (the volume's voxel, 1), voxel centres
    // at whole numbers.
    std::array<double, 12> volumeToOverlay = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
};

// overlay's placement over volume, or why it cannot be laid over it (empty when it can): its
// grid is another and a file does not say where its voxels lie, their coordinate systems are
// neither the same nor RAS and LPS, or its axes are degenerate. Overlap is resampleOverlay's.
std::string placeOverlay(const Volume& volume, const Volume& overlay, OverlayPlacement& placement);

// The overlay's voxel nearest to the volume's voxel; false where that lies outside the overlay.
bool overlayVoxelOf(
    const OverlayPlacement& placement, const Volume& overlay, const int voxel[3], int found[3]);

// Per voxel of the volume (x fastest) the palette index of the overlay's voxel there, 0 outside
// it; inside counts the volume's voxels that lie inside the overlay.
struct ResampledOverlay {
    std::vector<uint16_t> indices;
    size_t inside = 0;
};
ResampledOverlay resampleOverlay(const Volume& volume, const Volume& overlay,
    const OverlayPlacement& placement, const OverlayColors& colors);

// "91 x 109 x 91 voxels of 2 x 2 x 2", the grid as a refusal names it.
std::string gridText(const Volume& volume);
