// Which bricks a view wants, from the camera: the level of each part of the volume from the
// size its voxels take on the screen, the bricks in the view first and the nearest of them first.
// Plain arithmetic, no GL: the frame hands over its matrices.
#pragma once

#include "bricks/brick_cache.h"

#include <array>
#include <cstdint>
#include <vector>

struct BrickView {
    std::array<double, 16> clipOfVoxel{};   // column-major: a level-0 voxel position (x, y, z, 1) to clip space
    std::array<double, 3> eye{0, 0, 0};     // in level-0 voxels
    std::array<double, 3> spacing{1, 1, 1};   // of level 0's voxels
    double pixelsPerRadian = 1.0;           // the picture's height over 2 tan(field of view / 2)
};

// From the bricks of level coarsest down: a brick in the view whose voxels, at its point nearest
// the eye, would cover more than a pixel is replaced by the bricks of the next finer level that
// cover it, down to level finest. The bricks so chosen finer than coarsest (whose level is
// resident whole) are wanted, the nearest first; at most limit of them.
std::vector<BrickKey> wantedBricks(const std::vector<std::array<int64_t, 3>>& levelShapes, int coarsest,
    int finest, const BrickView& view, size_t limit);
