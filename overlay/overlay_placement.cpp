/*
 * Works out where each voxel of a volume falls in an overlay, and resamples the overlay's palette
 * indices onto the volume's grid. placeOverlay builds a 3 x 4 row-major matrix in voxel units, or
 * returns the reason it cannot; overlayVoxelOf applies that matrix to one voxel, and
 * resampleOverlay does so for the whole volume.
 */
#include "overlay/overlay_placement.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

bool sameSpacing(float a, float b)
{
    // The tolerance is relative to the larger spacing: 1.0 and 1.000005 match, 1.0 and 1.0001 do
    // not.
    return std::fabs(a - b) <= 1e-5f * std::max(std::fabs(a), std::fabs(b));
}

bool sameGrid(const Volume& a, const Volume& b)
{
    return a.sizeX == b.sizeX && a.sizeY == b.sizeY && a.sizeZ == b.sizeZ &&
        sameSpacing(a.spacingX, b.spacingX) && sameSpacing(a.spacingY, b.spacingY) &&
        sameSpacing(a.spacingZ, b.spacingZ);
}

// Millimetres of system from to those of system to, by flipping axes: RAS and LPS differ in the
// sign of x and y. False for systems that are neither the same nor those two.
bool systemChange(const std::string& from, const std::string& to, ScanPoint& flip)
{
    flip = {1.0, 1.0, 1.0};
    if (from == to)
        return true;
    if ((from == "RAS" && to == "LPS") || (from == "LPS" && to == "RAS")) {
        // Negating twice restores the sign, so one flip serves both directions.
        flip = {-1.0, -1.0, 1.0};
        return true;
    }
    return false;
}

// Voxel for voxel to well within a voxel's thousandth over the largest volume: the same grid.
bool nearlyIdentity(const OverlayPlacement& placement)
{
    const OverlayPlacement identity;
    for (size_t i = 0; i < identity.volumeToOverlay.size(); ++i)
        if (std::fabs(placement.volumeToOverlay[i] - identity.volumeToOverlay[i]) > 1e-6)
            return false;
    return true;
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
    const ScanGeometry& from = volume.scan.geometry;
    const ScanGeometry& to = overlay.scan.geometry;
    const bool placed = from.known() && from.placement.known() && to.known() && to.placement.known();
    if (!placed) {
        // Without positions for both volumes, voxels can only be paired by index, which needs
        // equal sizes and spacings.
        if (!sameGrid(volume, overlay))
            return "its grid (" + gridText(overlay) + ") is not the volume's (" + gridText(volume) +
                "), and the files do not say where their voxels lie";
        placement = OverlayPlacement();
        return "";
    }
    ScanPoint flip;
    if (!systemChange(from.placement.system, to.placement.system, flip))
        return "its coordinates are " + to.placement.system + ", the volume's " + from.placement.system;
    // The map is affine: its value at the first voxel and its change along each axis.
    const auto map = [&](const ScanPoint& voxel) {
        ScanPoint mm = from.millimetresOfVoxel(voxel);
        // The flip applies to millimetres, between the two geometries: (10, 20, 30) in RAS becomes
        // (-10, -20, 30) in LPS.
        for (int a = 0; a < 3; ++a)
            mm[size_t(a)] *= flip[size_t(a)];
        return to.voxelOfMillimetres(mm);
    };
    const ScanPoint origin = map({0.0, 0.0, 0.0});
    // Filled apart from the caller's placement, which a refusal therefore leaves unchanged.
    OverlayPlacement found;
    for (int row = 0; row < 3; ++row) {
        if (!std::isfinite(origin[size_t(row)]))
            return "its axes do not span space";
        // Entry 3 of each row is the translation: where the volume's voxel (0, 0, 0) lands in the
        // overlay.
        found.volumeToOverlay[size_t(4 * row + 3)] = origin[size_t(row)];
    }
    for (int column = 0; column < 3; ++column) {
        ScanPoint unit{0.0, 0.0, 0.0};
        unit[size_t(column)] = 1.0;
        const ScanPoint moved = map(unit);
        // Subtracting the origin leaves only the step along this axis. With overlay voxels twice
        // as wide along the same x axis, one volume voxel moves 0.5 overlay voxels, so entry 0 is
        // 0.5.
        for (int row = 0; row < 3; ++row)
            found.volumeToOverlay[size_t(4 * row + column)] = moved[size_t(row)] - origin[size_t(row)];
    }
    // Rounding noise is dropped here, so matching grids get exactly the default placement.
    placement = nearlyIdentity(found) ? OverlayPlacement() : found;
    return "";
}

bool overlayVoxelOf(
    const OverlayPlacement& placement, const Volume& overlay, const int voxel[3], int found[3])
{
    const std::array<double, 12>& m = placement.volumeToOverlay;
    const int sizes[3] = {overlay.sizeX, overlay.sizeY, overlay.sizeZ};
    for (int row = 0; row < 3; ++row) {
        const double* r = &m[size_t(4 * row)];
        // With 10 voxels on an axis, -0.5 rounds to 0 and 9.4 to 9, both inside, while 9.5 rounds
        // to 10 and is outside.
        const double at = r[0] * voxel[0] + r[1] * voxel[1] + r[2] * voxel[2] + r[3];
        // Half a voxel past the outer centres still belongs to the outer voxel.
        const double nearest = std::floor(at + 0.5);
        // Tested as a double before the cast, since converting an out-of-range value to int is
        // undefined; the negated form also turns NaN away. On false, found may already hold the
        // earlier axes.
        if (!(nearest >= 0.0 && nearest < sizes[row]))
            return false;
        found[row] = int(nearest);
    }
    return true;
}

ResampledOverlay resampleOverlay(const Volume& volume, const Volume& overlay,
    const OverlayPlacement& placement, const OverlayColors& colors)
{
    // Each overlay voxel is indexed once up front, however many volume voxels land on it. Taking
    // the nearest voxel's index, not a blend, keeps label numbers intact.
    std::vector<uint16_t> ownIndices(overlay.voxelCount());
    for (size_t i = 0; i < ownIndices.size(); ++i)
        ownIndices[i] = colors.indexOf(overlayValue(overlay, i));
    ResampledOverlay resampled;
    resampled.indices.assign(volume.voxelCount(), 0);
    int voxel[3], found[3];
    size_t i = 0;
    // x runs fastest and z slowest; i advances in the innermost loop header, so it also moves on
    // past voxels outside the overlay, which keep index 0.
    for (voxel[2] = 0; voxel[2] < volume.sizeZ; ++voxel[2])
        for (voxel[1] = 0; voxel[1] < volume.sizeY; ++voxel[1])
            for (voxel[0] = 0; voxel[0] < volume.sizeX; ++voxel[0], ++i)
                if (overlayVoxelOf(placement, overlay, voxel, found)) {
                    resampled.indices[i] = ownIndices[overlay.indexOf(found[0], found[1], found[2])];
                    // Counts volume voxels that fall within the overlay's grid, including those
                    // whose index there is 0.
                    ++resampled.inside;
                }
    return resampled;
}
