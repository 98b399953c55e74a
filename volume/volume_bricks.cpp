/*
 * Finds the lowest and highest texel of each brick of a volume, padded by a reach of neighbouring
 * voxels, and keeps them in a BrickGrid. Both ways to build a whole grid go through computeGrid,
 * which sizes the grid, fills it one brick layer per slice job and derives the coarse cells last.
 */
#include "volume/volume_bricks.h"

#include "volume/slice_worker.h"
#include "volume/volume.h"

#include <algorithm>
#include <memory>

void resizeBrickGrid(BrickGrid& grid, const Volume& volume)
{
    resizeBrickGrid(grid, volume.sizeX, volume.sizeY, volume.sizeZ);
}

namespace {

void computeBrick(const Volume& volume, BrickGrid& grid, int bx, int by, int bz, int reach)
{
    const BrickSpan sx(bx, volume.sizeX, reach), sy(by, volume.sizeY, reach), sz(bz, volume.sizeZ, reach);
    // Starts inverted, so the first row's range replaces both ends.
    float lo = 1.0f, hi = 0.0f;
    for (int z = sz.first; z <= sz.last; ++z)
        for (int y = sy.first; y <= sy.last; ++y) {
            const TexelRange range = rangeOfTexels(volume.texelAt(0, y, z), sx);
            lo = std::min(lo, range.low);
            hi = std::max(hi, range.high);
        }
    storeBrickRange(grid, bx, by, bz, lo, hi);
}

}   // namespace

void computeBrickLayers(const Volume& volume, BrickGrid& grid, int firstLayer, int endLayer, int reach)
{
    for (int bz = std::max(0, firstLayer); bz < std::min(endLayer, grid.countZ); ++bz)
        for (int by = 0; by < grid.countY; ++by)
            for (int bx = 0; bx < grid.countX; ++bx)
                computeBrick(volume, grid, bx, by, bz, reach);
}

namespace {

void computeGrid(const Volume& volume, BrickGrid& grid, int reach)
{
    resizeBrickGrid(grid, volume);
    forEachSlice(
        grid.countZ, volume.voxelCount(),
        [&](int layer) { computeBrickLayers(volume, grid, layer, layer + 1, reach); }, [](int) {});
    computeCoarseCells(grid);
}

}   // namespace

void computeBrickGrid(const Volume& volume, BrickGrid& grid) { computeGrid(volume, grid, 1); }

void computeHalfLevelBrickGrid(const Volume& halfLevel, BrickGrid& grid)
{
    // Built apart from grid, whose own bricks stay as they are; halfLevel changes only once the
    // new grid is complete.
    BrickGrid own;
    computeGrid(halfLevel, own, 2);
    grid.halfLevel = std::make_shared<const BrickGrid>(std::move(own));
}
