/*
 * Builds the grid of brick minima and maxima that bounds the densities a ray can meet.
 * BrickGridBuilder folds rows into a range per slice and brick column, and build then merges
 * slices into bricks, stores them as levels and derives the coarse cells. Growing a brick by one
 * voxel is split up: addRow handles x and y, build handles z.
 */
#include "volume/brick_grid.h"

#include "volume/texels.h"

#include <algorithm>
#include <cmath>

BrickGrid brickGrid;

// Well above the 16-bit texture's rounding (1 / 131070) and the filter's weight rounding.
static constexpr float levelMargin = 1.0f / 1024.0f;

uint8_t lowerLevel(float v)
{
    if (!(v > 0.0f))
        return 0;
    // For v = 0.5 this gives floor(127.25) = 127 and upperLevel gives ceil(127.75) = 128. However
    // small, a positive v gets an upper level of at least 1, which keeps it apart from exact zero.
    return uint8_t(std::clamp(std::floor((v - levelMargin) * 255.0f), 0.0f, 255.0f));
}

uint8_t upperLevel(float v)
{
    if (!(v > 0.0f))
        return 0;
    return uint8_t(std::clamp(std::ceil((v + levelMargin) * 255.0f), 0.0f, 255.0f));
}

int bricksFor(int n) { return std::max(1, (n + brickSize - 1) / brickSize); }

void resizeBrickGrid(BrickGrid& grid, int sizeX, int sizeY, int sizeZ)
{
    grid.countX = bricksFor(sizeX);
    grid.countY = bricksFor(sizeY);
    grid.countZ = bricksFor(sizeZ);
    grid.levels.assign(4 * grid.brickCount(), 0);
    // A half-level grid left from an earlier volume would not match the new sizes.
    grid.halfLevel.reset();
}

void storeBrickRange(BrickGrid& grid, int bx, int by, int bz, float lo, float hi)
{
    uint8_t* cell = grid.at(bx, by, bz);
    cell[0] = lowerLevel(lo);
    cell[1] = upperLevel(hi);
}

// With brick size s and reach 1, brick 1 covers voxels s - 1 to 2s, cut off at the volume's edges.
BrickSpan::BrickSpan(int b, int n, int reach)
    : first(std::max(0, b * brickSize - reach))
    , last(std::min(n - 1, (b + 1) * brickSize - 1 + reach))
{
}

TexelRange rangeOfTexels(const uint16_t* row, const BrickSpan& span)
{
    // Starts inverted so that the first texel sets both ends. Comparing raw texels leaves just two
    // values to decode per call.
    uint16_t low = 65535, high = 0;
    for (int x = span.first; x <= span.last; ++x) {
        low = std::min(low, row[x]);
        high = std::max(high, row[x]);
    }
    return {densityOfTexel(low), densityOfTexel(high)};
}



void computeCoarseCells(BrickGrid& grid)
{
    for (int cz = 0; cz < grid.countZ; cz += coarseFactor)
        for (int cy = 0; cy < grid.countY; cy += coarseFactor)
            for (int cx = 0; cx < grid.countX; cx += coarseFactor) {
                // Cells at the far edges may hold fewer bricks. Bytes 0 and 1 are read here and
                // bytes 2 and 3 written, so each brick's own range survives.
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


// The ranges start at 1 and 0, which any density from 0 to 1 replaces. high takes its size from
// low, so low must stay declared before it.
BrickGridBuilder::BrickGridBuilder(int sizeX, int sizeY, int sizeZ)
    : sizeX(sizeX)
    , sizeY(sizeY)
    , sizeZ(sizeZ)
    , countX(bricksFor(sizeX))
    , countY(bricksFor(sizeY))
    , low(size_t(countX) * countY * size_t(std::max(0, sizeZ)), 1.0f)
    , high(low.size(), 0.0f)
{
}

void BrickGridBuilder::addRow(int y, int z, const uint16_t* row)
{
    // The brick rows whose grown span holds y: its own, and a neighbour when y is on a face.
    int first = y / brickSize, last = first;
    if (first > 0 && BrickSpan(first - 1, sizeY).last >= y)
        --first;
    if (last + 1 < countY && BrickSpan(last + 1, sizeY).first <= y)
        ++last;
    for (int bx = 0; bx < countX; ++bx) {
        const BrickSpan sx(bx, sizeX);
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
    resizeBrickGrid(grid, sizeX, sizeY, sizeZ);
    for (int bz = 0; bz < grid.countZ; ++bz) {
        const BrickSpan sz(bz, sizeZ);
        for (int by = 0; by < countY; ++by)
            for (int bx = 0; bx < countX; ++bx) {
                float lo = 1.0f, hi = 0.0f;
                // Neighbouring bricks share the slices at their common face, so those slices are
                // merged into both.
                for (int z = sz.first; z <= sz.last; ++z) {
                    lo = std::min(lo, low[column(z, by, bx)]);
                    hi = std::max(hi, high[column(z, by, bx)]);
                }
                storeBrickRange(grid, bx, by, bz, lo, hi);
            }
    }
    computeCoarseCells(grid);
}
