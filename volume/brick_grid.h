// The coarse min/max grid that lets rays jump over empty space: the volume cut into bricks of
// brickSize voxels per axis, each holding the smallest and largest sample that filtering can
// reach inside it (the brick grown by one voxel on every side), as 8-bit levels rounded
// outwards, and the same for the coarse cell of coarseFactor^3 bricks around it. Plain C++;
// the texture and what each method may skip belong to the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Volume;

constexpr int brickSize = 8;
constexpr int coarseFactor = 4;   // bricks per coarse cell and axis

// Levels 0..255 stand for densities level / 255. Rounded outwards, with a margin for the
// texture's own quantisation and filtering: the true value v always lies in
// [lowerLevel(v) / 255, upperLevel(v) / 255]. Exactly 0 stays 0, so that a brick of zeros
// is known to be exactly zero.
uint8_t lowerLevel(float v);
uint8_t upperLevel(float v);

struct BrickGrid {
    int countX = 0, countY = 0, countZ = 0;
    // Four bytes per brick, x fastest: brick min, brick max, coarse cell min, coarse cell max.
    std::vector<uint8_t> levels;

    size_t brickCount() const { return size_t(countX) * countY * countZ; }
    const uint8_t* at(int x, int y, int z) const
    {
        return &levels[4 * ((size_t(z) * countY + y) * countX + x)];
    }
    uint8_t* at(int x, int y, int z) { return &levels[4 * ((size_t(z) * countY + y) * countX + x)]; }
};

// Bricks along an axis of n voxels.
int bricksFor(int n);

// Sizes the grid for the volume (contents undefined until computed).
void resizeBrickGrid(BrickGrid& grid, const Volume& volume);

// The brick min and max of the brick layers [firstLayer, endLayer): layer L covers the z-slices
// [L * brickSize, (L + 1) * brickSize) and reads slices L * brickSize - 1 to
// (L + 1) * brickSize. Different layers may be computed at the same time on different threads.
void computeBrickLayers(const Volume& volume, BrickGrid& grid, int firstLayer, int endLayer);

// The coarse cells' min and max from the bricks' (after every layer is computed).
void computeCoarseCells(BrickGrid& grid);

// The whole grid of the volume on a few threads.
void computeBrickGrid(const Volume& volume, BrickGrid& grid);

// The grid of currentVolume, made by the load sequence.
extern BrickGrid brickGrid;
