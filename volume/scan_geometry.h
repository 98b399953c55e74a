// Where the voxels of a volume made from a scan lie: which file axis each volume axis shows (the
// converter's upright order) and where the file puts its voxels, in millimetres of the scan's own
// coordinate system. Plain arithmetic, for the readout and for resampling other scans onto a
// volume; the readers fill it (import/), the volume carries it (ScanFacts).
#pragma once

#include <array>
#include <cstdint>
#include <string>

using ScanPoint = std::array<double, 3>;

// Which file axis becomes which axis of the converted volume, and in which direction.
struct AxisOrder {
    std::array<int, 3> fileAxis{0, 1, 2};   // volume axis x, y, z takes this file axis (0 = i)
    std::array<bool, 3> reversed{false, false, false};
};

// Where a file puts its voxels: voxel (i, j, k) lies at origin + i axes[0] + j axes[1] + k axes[2]
// millimetres in the system named: "RAS" (NIfTI), "LPS" (DICOM), the space an NRRD file names.
// No name: the file does not say.
struct FilePlacement {
    std::string system;
    ScanPoint origin{0.0, 0.0, 0.0};
    std::array<ScanPoint, 3> axes{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    bool known() const { return !system.empty(); }
};

struct ScanGeometry {
    std::array<int64_t, 3> fileSize{0, 0, 0};   // samples along i, j, k; 0: the volume is no scan
    AxisOrder order;
    FilePlacement placement;

    bool known() const { return fileSize[0] > 0; }
    // Volume voxel (x, y, z) to file voxel (i, j, k) and back, in voxels (fractions kept). A file
    // axis of one sample is shown twice (a slab): both volume voxels are its sample 0.
    ScanPoint fileOfVoxel(const ScanPoint& voxel) const;
    ScanPoint voxelOfFile(const ScanPoint& file) const;
    // File voxel to millimetres in placement.system and back; back gives NaN when the axes do
    // not span space.
    ScanPoint millimetresOfFile(const ScanPoint& file) const;
    ScanPoint fileOfMillimetres(const ScanPoint& millimetres) const;
    ScanPoint millimetresOfVoxel(const ScanPoint& voxel) const { return millimetresOfFile(fileOfVoxel(voxel)); }
    ScanPoint voxelOfMillimetres(const ScanPoint& millimetres) const
    {
        return voxelOfFile(fileOfMillimetres(millimetres));
    }
};
