// The coarse min/max grid that lets rays jump over empty space: the volume cut into bricks of
// brickSize voxels per axis, each holding the smallest and largest sample that filtering can
// reach inside it (the brick grown by one voxel on every side), as 8-bit levels rounded
// outwards, and the same for the coarse cell of coarseFactor^3 bricks around it. Plain C++;
// the texture and what each method may skip belong to the renderer. brickSize and
// coarseFactor are gl/shader_constants.h's: the shader walks the same bricks.
#pragma once

#include "gl/shader_constants.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>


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
    // The grid of the volume's half level, for rays that read it (computeHalfLevelBrickGrid);
    // none where there is no half level.
    std::shared_ptr<const BrickGrid> halfLevel;

    size_t brickCount() const { return size_t(countX) * countY * countZ; }
    const uint8_t* at(int x, int y, int z) const
    {
        return &levels[4 * ((size_t(z) * countY + y) * countX + x)];
    }
    uint8_t* at(int x, int y, int z) { return &levels[4 * ((size_t(z) * countY + y) * countX + x)]; }
};

// Bricks along an axis of n voxels.
int bricksFor(int n);

// The pieces both ways of making the grid share (from a volume's samples, volume_bricks.h, and
// row by row, BrickGridBuilder).
// Sizes the grid for a volume of these sizes, its contents undefined.
void resizeBrickGrid(BrickGrid& grid, int sizeX, int sizeY, int sizeZ);
// The voxels of brick b grown by reach on each side, inside 0 .. n - 1.
struct BrickSpan {
    int first, last;
    BrickSpan(int b, int n, int reach = 1);
};
// The densities of row[span.first .. span.last]: the smallest and largest texel, each decoded
// once (densityOfTexel keeps the texels' order).
struct TexelRange {
    float low, high;
};
TexelRange rangeOfTexels(const uint16_t* row, const BrickSpan& span);
// The brick's min and max, as levels rounded outwards.
void storeBrickRange(BrickGrid& grid, int bx, int by, int bz, float lo, float hi);



// The coarse cells' min and max from the bricks' (after every layer is computed).
void computeCoarseCells(BrickGrid& grid);



// The same grid made alongside a pass that writes the samples row by row (the file read's
// normalisation), so that no pass of its own goes over the volume: each row is folded into the
// minimum and maximum of its slice's brick columns while it is still in the cache, the slices
// in any order and on any threads, and the bricks are formed from the slices at the end.
class BrickGridBuilder {
public:
    // For a volume of these sizes.
    BrickGridBuilder(int sizeX, int sizeY, int sizeZ);
    // The sizeX samples of row (y, z). The rows of one slice come from one thread at a time.
    void addRow(int y, int z, const uint16_t* row);
    // Exactly the grid that computeBrickGrid makes from the samples added.
    void build(BrickGrid& grid) const;

private:
    size_t column(int z, int by, int bx) const { return (size_t(z) * countY + by) * countX + bx; }
    int sizeX, sizeY, sizeZ;
    int countX, countY;
    std::vector<float> low, high;   // per slice and brick column (bx, by): its grown rows' range
};

// The grid of currentVolume, made by the load sequence.
extern BrickGrid brickGrid;
