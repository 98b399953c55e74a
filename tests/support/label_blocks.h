// The label map of the label tests, as a NIfTI scan: labels 1 to 120 in blocks of 5 x 5 x 5
// voxels (6 x 5 across, 4 deep, numbered x fastest) inside a margin of background (label 0).
#pragma once

#include "tools/scan_files.h"

namespace label_blocks {

inline constexpr int block = 5;
inline constexpr int blocksAcross[3] = {6, 5, 4};
inline constexpr int margin = 2;
inline constexpr int labelCount = 120;

inline int sizeOf(int axis) { return blocksAcross[axis] * block + 2 * margin; }

inline int labelAt(int x, int y, int z)
{
    const int v[3] = {x - margin, y - margin, z - margin};
    int b[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (v[axis] < 0 || v[axis] >= blocksAcross[axis] * block)
            return 0;
        b[axis] = v[axis] / block;
    }
    return 1 + b[0] + blocksAcross[0] * (b[1] + blocksAcross[1] * b[2]);
}

// uint8 samples, no orientation (so no side letters); intent 1002 says the values are labels.
inline ScanFile scan(int intent)
{
    ScanFile scan;
    scan.type = SampleType::UInt8;
    scan.size = {sizeOf(0), sizeOf(1), sizeOf(2), 1};
    scan.oriented = false;
    scan.niftiIntent = intent;
    for (int z = 0; z < sizeOf(2); ++z)
        for (int y = 0; y < sizeOf(1); ++y)
            for (int x = 0; x < sizeOf(0); ++x)
                scan.values.push_back(labelAt(x, y, z));
    return scan;
}

}   // namespace label_blocks
