#include "volume/brick_grid.h"

#include "volume/slice_worker.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include <algorithm>
#include <cmath>

BrickGrid brickGrid;

// Well above the 16-bit texture's rounding (1 / 131070) and the filter's weight rounding.
static constexpr float levelMargin = 1.0f / 1024.0f;

uint8_t lowerLevel(float v)
{
    if (!(v > 0.0f))
        return 0;
    return uint8_t(std::clamp(std::floor((v - levelMargin) * 255.0f), 0.0f, 255.0f));
}

uint8_t upperLevel(float v)
{
    if (!(v > 0.0f))
        return 0;
    return uint8_t(std::clamp(std::ceil((v + levelMargin) * 255.0f), 0.0f, 255.0f));
}

int bricksFor(int n) { return std::max(1, (n + brickSize - 1) / brickSize); }

namespace {

void resizeGrid(BrickGrid& grid, int sizeX, int sizeY, int sizeZ)
{
    grid.countX = bricksFor(sizeX);
    grid.countY = bricksFor(sizeY);
    grid.countZ = bricksFor(sizeZ);
    grid.levels.assign(4 * grid.brickCount(), 0);
    grid.halfLevel.reset();
}

void storeRange(BrickGrid& grid, int bx, int by, int bz, float lo, float hi)
{
    uint8_t* cell = grid.at(bx, by, bz);
    cell[0] = lowerLevel(lo);
    cell[1] = upperLevel(hi);
}

}   // namespace

void resizeBrickGrid(BrickGrid& grid, const Volume& volume)
{
    resizeGrid(grid, volume.sizeX, volume.sizeY, volume.sizeZ);
}

namespace {

// The voxels of brick b grown by reach on each side, inside 0 .. n - 1.
struct Span {
    int first, last;
    Span(int b, int n, int reach = 1)
        : first(std::max(0, b * brickSize - reach))
        , last(std::min(n - 1, (b + 1) * brickSize - 1 + reach))
    {
    }
};

// The densities of row[span.first .. span.last]: the smallest and largest texel, each decoded
// once (densityOfTexel keeps the texels' order).
struct TexelRange {
    float low, high;
};

TexelRange rangeOfTexels(const uint16_t* row, const Span& span)
{
    uint16_t low = 65535, high = 0;
    for (int x = span.first; x <= span.last; ++x) {
        low = std::min(low, row[x]);
        high = std::max(high, row[x]);
    }
    return {densityOfTexel(low), densityOfTexel(high)};
}

void computeBrick(const Volume& volume, BrickGrid& grid, int bx, int by, int bz, int reach)
{
    const Span sx(bx, volume.sizeX, reach), sy(by, volume.sizeY, reach), sz(bz, volume.sizeZ, reach);
    float lo = 1.0f, hi = 0.0f;
    for (int z = sz.first; z <= sz.last; ++z)
        for (int y = sy.first; y <= sy.last; ++y) {
            const TexelRange range = rangeOfTexels(volume.texelAt(0, y, z), sx);
            lo = std::min(lo, range.low);
            hi = std::max(hi, range.high);
        }
    storeRange(grid, bx, by, bz, lo, hi);
}

}   // namespace

void computeBrickLayers(const Volume& volume, BrickGrid& grid, int firstLayer, int endLayer, int reach)
{
    for (int bz = std::max(0, firstLayer); bz < std::min(endLayer, grid.countZ); ++bz)
        for (int by = 0; by < grid.countY; ++by)
            for (int bx = 0; bx < grid.countX; ++bx)
                computeBrick(volume, grid, bx, by, bz, reach);
}

void computeCoarseCells(BrickGrid& grid)
{
    for (int cz = 0; cz < grid.countZ; cz += coarseFactor)
        for (int cy = 0; cy < grid.countY; cy += coarseFactor)
            for (int cx = 0; cx < grid.countX; cx += coarseFactor) {
                const int ex = std::min(grid.countX, cx + coarseFactor);
                const int ey = std::min(grid.countY, cy + coarseFactor);
                const int ez = std::min(grid.countZ, cz + coarseFactor);
                uint8_t lo = 255, hi = 0;
                for (int z = cz; z < ez; ++z)
                    for (int y = cy; y < ey; ++y)
                        for (int x = cx; x < ex; ++x) {
                            lo = std::min(lo, grid.at(x, y, z)[0]);
                            hi = std::max(hi, grid.at(x, y, z)[1]);
                        }
                for (int z = cz; z < ez; ++z)
                    for (int y = cy; y < ey; ++y)
                        for (int x = cx; x < ex; ++x) {
                            grid.at(x, y, z)[2] = lo;
                            grid.at(x, y, z)[3] = hi;
                        }
            }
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
    BrickGrid own;
    computeGrid(halfLevel, own, 2);
    grid.halfLevel = std::make_shared<const BrickGrid>(std::move(own));
}

BrickGridBuilder::BrickGridBuilder(const Volume& volume)
    : sizeX(volume.sizeX)
    , sizeY(volume.sizeY)
    , sizeZ(volume.sizeZ)
    , countX(bricksFor(volume.sizeX))
    , countY(bricksFor(volume.sizeY))
    , low(size_t(countX) * countY * size_t(std::max(0, volume.sizeZ)), 1.0f)
    , high(low.size(), 0.0f)
{
}

void BrickGridBuilder::addRow(int y, int z, const uint16_t* row)
{
    // The brick rows whose grown span holds y: its own, and a neighbour when y is on a face.
    int first = y / brickSize, last = first;
    if (first > 0 && Span(first - 1, sizeY).last >= y)
        --first;
    if (last + 1 < countY && Span(last + 1, sizeY).first <= y)
        ++last;
    for (int bx = 0; bx < countX; ++bx) {
        const Span sx(bx, sizeX);
        // Combined as computeBrick does, so that the result is the same to the bit.
        const TexelRange range = rangeOfTexels(row, sx);
        const float lo = range.low, hi = range.high;
        for (int by = first; by <= last; ++by) {
            const size_t at = column(z, by, bx);
            low[at] = std::min(low[at], lo);
            high[at] = std::max(high[at], hi);
        }
    }
}

void BrickGridBuilder::build(BrickGrid& grid) const
{
    resizeGrid(grid, sizeX, sizeY, sizeZ);
    for (int bz = 0; bz < grid.countZ; ++bz) {
        const Span sz(bz, sizeZ);
        for (int by = 0; by < countY; ++by)
            for (int bx = 0; bx < countX; ++bx) {
                float lo = 1.0f, hi = 0.0f;
                for (int z = sz.first; z <= sz.last; ++z) {
                    lo = std::min(lo, low[column(z, by, bx)]);
                    hi = std::max(hi, high[column(z, by, bx)]);
                }
                storeRange(grid, bx, by, bz, lo, hi);
            }
    }
    computeCoarseCells(grid);
}
