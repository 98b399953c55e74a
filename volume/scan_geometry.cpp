/*
 * Converts points between volume voxels, file voxels and millimetres. The volume-file step only
 * reorders and mirrors axes; the file-millimetre step applies the placement's axes and origin, or
 * solves for the inverse. File voxels are the middle stage of any conversion between volume and
 * millimetres.
 */
#include "volume/scan_geometry.h"

#include <cmath>
#include <limits>

namespace {
// A volume axis and the file axis it shows hold the same coordinate, mirrored where the axis is
// reversed; toFile maps a volume voxel to the file's, else back.
ScanPoint throughAxisOrder(const ScanGeometry& geometry, const ScanPoint& from, bool toFile)
{
    ScanPoint to{0.0, 0.0, 0.0};
    for (int axis = 0; axis < 3; ++axis) {
        const int fileAxis = geometry.order.fileAxis[axis];
        const double last = double(geometry.fileSize[fileAxis] - 1);
        // A one-sample file axis keeps coordinate 0 in the result, whatever was passed in.
        if (!(last > 0.0))
            continue;
        // Mirroring undoes itself, so one formula serves both directions: on a reversed axis of 10
        // samples, 2 becomes 7 and 7 becomes 2.
        const double value = toFile ? from[axis] : from[fileAxis];
        (toFile ? to[fileAxis] : to[axis]) = geometry.order.reversed[axis] ? last - value : value;
    }
    return to;
}
}   // namespace

ScanPoint ScanGeometry::fileOfVoxel(const ScanPoint& voxel) const { return throughAxisOrder(*this, voxel, true); }

ScanPoint ScanGeometry::voxelOfFile(const ScanPoint& file) const { return throughAxisOrder(*this, file, false); }

ScanPoint ScanGeometry::millimetresOfFile(const ScanPoint& file) const
{
    ScanPoint millimetres = placement.origin;
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 3; ++c)
            millimetres[c] += file[axis] * placement.axes[axis][c];
    return millimetres;
}

ScanPoint ScanGeometry::fileOfMillimetres(const ScanPoint& millimetres) const
{
    // Cramer's rule on the columns axes[0..2]: file = A^-1 (millimetres - origin).
    const auto& a = placement.axes;
    const auto cross = [](const ScanPoint& u, const ScanPoint& v) {
        return ScanPoint{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    const auto dot = [](const ScanPoint& u, const ScanPoint& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    // The cyclic order of the pairs keeps all three signs right for the one determinant. With axes
    // of 0.5, 0.5 and 2 mm along x, y and z, the first row is (1, 0, 0) and the determinant 0.5,
    // so an offset of 2 mm in x gives i = 4.
    const std::array<ScanPoint, 3> rows{cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1])};
    const double determinant = dot(a[0], rows[0]);
    // Negated so that a NaN determinant is caught along with zero.
    if (!(std::fabs(determinant) > 0.0)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    const ScanPoint offset{millimetres[0] - placement.origin[0], millimetres[1] - placement.origin[1],
        millimetres[2] - placement.origin[2]};
    return {dot(rows[0], offset) / determinant, dot(rows[1], offset) / determinant, dot(rows[2], offset) / determinant};
}
