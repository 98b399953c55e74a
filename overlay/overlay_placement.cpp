#include "overlay/overlay_placement.h"

#include <cmath>
#include <sstream>

namespace {

bool sameSpacing(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(std::fabs(a), std::fabs(b)); }

bool sameGrid(const Volume& a, const Volume& b)
{
    return a.sizeX == b.sizeX && a.sizeY == b.sizeY && a.sizeZ == b.sizeZ && sameSpacing(a.spacingX, b.spacingX) &&
        sameSpacing(a.spacingY, b.spacingY) && sameSpacing(a.spacingZ, b.spacingZ);
}

}   // namespace

std::string gridText(const Volume& volume)
{
    std::ostringstream text;
    text << volume.sizeX << " x " << volume.sizeY << " x " << volume.sizeZ << " voxels of " << volume.spacingX
         << " x " << volume.spacingY << " x " << volume.spacingZ;
    return text.str();
}

std::string placeOverlay(const Volume& volume, const Volume& overlay, OverlayPlacement& placement)
{
    if (!sameGrid(volume, overlay))
        return "its grid (" + gridText(overlay) + ") is not the volume's (" + gridText(volume) +
            "), and the files do not say where their voxels lie";
    placement = OverlayPlacement();
    return "";
}

bool overlayVoxelOf(const OverlayPlacement& placement, const Volume& overlay, const int voxel[3], int found[3])
{
    const std::array<double, 12>& m = placement.volumeToOverlay;
    const int sizes[3] = {overlay.sizeX, overlay.sizeY, overlay.sizeZ};
    for (int row = 0; row < 3; ++row) {
        const double* r = &m[size_t(4 * row)];
        const double at = r[0] * voxel[0] + r[1] * voxel[1] + r[2] * voxel[2] + r[3];
        // Half a voxel past the outer centres still belongs to the outer voxel.
        const double nearest = std::floor(at + 0.5);
        if (!(nearest >= 0.0 && nearest < sizes[row]))
            return false;
        found[row] = int(nearest);
    }
    return true;
}

ResampledOverlay resampleOverlay(
    const Volume& volume, const Volume& overlay, const OverlayPlacement& placement, const OverlayColors& colors)
{
    std::vector<uint16_t> ownIndices(overlay.voxelCount());
    for (size_t i = 0; i < ownIndices.size(); ++i)
        ownIndices[i] = colors.indexOf(overlayValue(overlay, i));
    ResampledOverlay resampled;
    resampled.indices.assign(volume.voxelCount(), 0);
    int voxel[3], found[3];
    size_t i = 0;
    for (voxel[2] = 0; voxel[2] < volume.sizeZ; ++voxel[2])
        for (voxel[1] = 0; voxel[1] < volume.sizeY; ++voxel[1])
            for (voxel[0] = 0; voxel[0] < volume.sizeX; ++voxel[0], ++i)
                if (overlayVoxelOf(placement, overlay, voxel, found)) {
                    resampled.indices[i] = ownIndices[overlay.indexOf(found[0], found[1], found[2])];
                    ++resampled.inside;
                }
    return resampled;
}
