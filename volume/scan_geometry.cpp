#include "volume/scan_geometry.h"

#include <cmath>
#include <limits>

ScanPoint ScanGeometry::fileOfVoxel(const ScanPoint& voxel) const
{
    ScanPoint file{0.0, 0.0, 0.0};
    for (int axis = 0; axis < 3; ++axis) {
        const int from = order.fileAxis[axis];
        const double last = double(fileSize[from] - 1);
        if (last > 0.0)
            file[from] = order.reversed[axis] ? last - voxel[axis] : voxel[axis];
    }
    return file;
}

ScanPoint ScanGeometry::voxelOfFile(const ScanPoint& file) const
{
    ScanPoint voxel{0.0, 0.0, 0.0};
    for (int axis = 0; axis < 3; ++axis) {
        const int from = order.fileAxis[axis];
        const double last = double(fileSize[from] - 1);
        if (last > 0.0)
            voxel[axis] = order.reversed[axis] ? last - file[from] : file[from];
    }
    return voxel;
}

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
    const std::array<ScanPoint, 3> rows{cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1])};
    const double determinant = dot(a[0], rows[0]);
    if (!(std::fabs(determinant) > 0.0)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    const ScanPoint offset{millimetres[0] - placement.origin[0], millimetres[1] - placement.origin[1],
        millimetres[2] - placement.origin[2]};
    return {dot(rows[0], offset) / determinant, dot(rows[1], offset) / determinant, dot(rows[2], offset) / determinant};
}
