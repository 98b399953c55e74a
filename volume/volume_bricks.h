// The brick grid of volume/brick_grid.h made from a volume's samples.
#pragma once

#include "volume/brick_grid.h"

struct Volume;

// Sizes the grid for the volume (contents undefined until computed).
void resizeBrickGrid(BrickGrid& grid, const Volume& volume);

// The brick min and max of the brick layers [firstLayer, endLayer): layer L covers the z-slices
// [L * brickSize, (L + 1) * brickSize) and reads slices L * brickSize - 1 to
// (L + 1) * brickSize (reach voxels beyond the layer, one unless given). Different layers may
// be computed at the same time on different threads.
void computeBrickLayers(const Volume& volume, BrickGrid& grid, int firstLayer, int endLayer, int reach = 1);

// The whole grid of the volume on a few threads.
void computeBrickGrid(const Volume& volume, BrickGrid& grid);

// Sets grid.halfLevel to the grid of the volume's half level (halfLevelVolume), in bricks of
// its own voxels: their spans reach two level voxels beyond the brick, one for the filter and
// one for where a slab's level, or an odd axis's, lies up to half a level voxel off the
// whole volume's.
void computeHalfLevelBrickGrid(const Volume& halfLevel, BrickGrid& grid);
