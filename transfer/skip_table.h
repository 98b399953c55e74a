// What rays may jump over, per brick of the volume's brick grid (volume/brick_grid.h): the
// brick's and its coarse cell's max level, and whether the lookup table is transparent over
// the brick's and over the coarse cell's [min, max]. Packed as the RGBA8 texels of texture
// unit 7 ("tex_bricks") and rebuilt with every lookup table: a range-maximum table over the
// 4096 texels' opacity makes that one O(1) test per brick.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

struct BrickGrid;

// The largest opacity of the texels first .. last (inclusive, clamped to the table) of an
// RGBA table.
class OpacityRangeMaximum {
public:
    OpacityRangeMaximum(const uint8_t* rgbaTable, int texelCount);
    uint8_t largest(int first, int last) const;

    // Whether every density from lo / 255 to hi / 255 looks up opacity 0, the texels that
    // linear filtering blends in included.
    bool transparentBetween(int lo, int hi) const;

private:
    int texelCount;
    std::vector<std::vector<uint8_t>> levels;   // levels[k][i]: max of texels i .. i + 2^k - 1
};

// Four bytes per brick, in the grid's order: brick max level, coarse cell max level, 255 where
// the brick is transparent (else 0), 255 where its coarse cell is.
std::vector<uint8_t> computeSkipTexels(const BrickGrid& grid, const uint8_t* rgbaTable, int texelCount);

// Computes the texels and uploads them as the 3D texture on unit 7 (nearest filtering),
// leaving unit 7 active; where the grid has a half level's grid, its texels too, as a second
// texture that bindSkipTable puts on the unit.
void uploadSkipTable(const BrickGrid& grid, const uint8_t* rgbaTable, int texelCount);
// The skip texture of the level rays read (0 the voxels, 1 the half level, where there is one).
void bindSkipTable(int level);
// The skip textures of the voxels and of the half level (0 where there is none), of the volume
// being drawn (scene/scene_volume.h switches another scene's in).
extern GLuint skipTextures[2];
