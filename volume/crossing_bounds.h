// Bounds that tell first hit where the iso surface may cross between two samples: per block of
// 2 x 2 x 2 voxels, over the voxels within a voxel of the block (2 i - 1 .. 2 i + 3 along each
// axis), the largest density that filtering gives there and, per axis, the steepest it changes
// along it (the largest difference of two neighbours). A segment between two samples below
// the iso value, each of its points within a voxel of one of its ends, can only pass the iso
// value where the ends' blocks reach it, and no nearer to an end than its shortfall there over
// the slope along the segment: the still frames search only such stretches, so that a surface
// grazed between two samples is hit as a fine step would hit it.
#pragma once

#include <cstdint>
#include <vector>

struct Volume;

// Blocks along an axis of n voxels.
int crossingBoundBlocksFor(int n);

// Four bytes per block, x fastest (crossingBoundBlocksFor of each size): the largest density
// and the steepest differences along x, y and z, as upperLevel of brick_grid.h: the true values
// never pass level / 255.
std::vector<uint8_t> crossingBoundLevels(const Volume& volume);
