// Which file axis becomes which axis of the converted volume, and in which direction, so that
// a head shows upright in the viewer's slice views. The viewer draws the x slice with y
// running right to left and z top to bottom, the y slice with x left to right and z top to
// bottom, and the z slice with x left to right and y bottom to top. The converted volume
// therefore runs x from the patient's right to left, y from back to front and z from head to
// feet: every slice then shows the head at the top (coronal, sagittal) or the face at the
// top (axial), with the patient's right on the screen's left as radiologists view scans,
// and the face to the left in the sagittal view.
#pragma once

#include "import/scan.h"
#include "volume/scan_geometry.h"

#include <array>
#include <string>

// The upright order of an oriented scan: each patient axis gets the file axis closest to it
// (oblique scans too); a scan without orientation keeps the file's order.
AxisOrder uprightAxisOrder(const Scan& scan);

// How far the file's axes lie from the patient axes they are shown as: the largest angle, in
// degrees, between a file axis and its patient axis (0 for a scan without orientation).
double obliqueDegrees(const Scan& scan, const AxisOrder& order);

// "x <- -i, y <- j, z <- -k": what the conversion does with the file's axes.
std::string describeAxisOrder(const AxisOrder& order);

// Where the samples of the reordered volume are in the file: the index of volume voxel
// (x, y, z) is first + x * step[0] + y * step[1] + z * step[2] (steps may be negative).
// A file axis of one sample becomes two of the same (step 0): the volume then has the two
// samples along every axis that gradients and ray casting need, a slab one spacing thick.
struct SampleWalk {
    std::array<int64_t, 3> size{};
    int64_t first = 0;
    std::array<int64_t, 3> step{};
};

SampleWalk sampleWalk(const std::array<int64_t, 3>& fileSize, const AxisOrder& order);
