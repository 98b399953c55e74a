#include "volume/crossing_bounds.h"

#include "volume/brick_grid.h"
#include "volume/slice_worker.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include <algorithm>
#include <cmath>
#include <new>

int crossingBoundBlocksFor(int n) { return std::max(1, (n + 1) / 2); }

namespace {

// Per block: the largest texel, and the largest difference of neighbouring texels along x, y
// and z (texels keep the order of their densities).
constexpr int channels = 4;

// The voxels of block b's reach along an axis of n voxels.
int reachFirst(int b) { return std::max(0, 2 * b - 1); }
int reachLast(int b, int n) { return std::min(n - 1, 2 * b + 3); }

// Two texels' densities differ by at most this many steps of 1 / 65535: a texel lies within
// half a step of its density.
inline uint16_t differenceSteps(uint16_t a, uint16_t b)
{
    const int d = std::abs(int(a) - int(b));
    return uint16_t(std::min(65535, d + (d != 0)));
}

// The largest of values[reachFirst(b) .. reachLast(b, n)] for every block b along a row of n
// values: the voxel before the block and the pairs of voxels of the block and the next one.
void blockMaximaOfRow(const uint16_t* values, int n, int blocks, uint16_t* pairs, uint16_t* out, size_t outStride)
{
    for (int c = 0; c < n / 2; ++c)
        pairs[c] = std::max(values[2 * c], values[2 * c + 1]);
    if (n % 2 != 0)
        pairs[n / 2] = values[n - 1];
    for (int b = 0; b < blocks; ++b) {
        uint16_t largest = pairs[b];
        if (b + 1 < blocks)
            largest = std::max(largest, pairs[b + 1]);
        if (b > 0)
            largest = std::max(largest, values[2 * b - 1]);
        out[b * outStride] = largest;
    }
}

void takeLarger(uint16_t* into, const uint16_t* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        into[i] = std::max(into[i], values[i]);
}

// Slice z's channels per block column (x fastest, the channels of a block together), over the
// reach of each along x and y: every voxel of it, and its differences to the next voxel along
// each axis (which may lie one past the reach: the bound only grows by it).
void sliceColumns(const Volume& volume, int z, int blocksX, int blocksY, std::vector<uint16_t>& columns)
{
    const int nx = volume.sizeX, ny = volume.sizeY;
    const size_t rowBlocks = size_t(blocksX) * channels;
    std::vector<uint16_t> rows(size_t(ny) * rowBlocks);
    std::vector<uint16_t> values(size_t(channels) * nx), pairs(blocksX);
    uint16_t* along[channels] = {&values[0], &values[nx], &values[2 * size_t(nx)], &values[3 * size_t(nx)]};
    for (int y = 0; y < ny; ++y) {
        const uint16_t* row = volume.texelAt(0, y, z);
        const uint16_t* nextY = volume.texelAt(0, std::min(y + 1, ny - 1), z);
        const uint16_t* nextZ = volume.texelAt(0, y, std::min(z + 1, volume.sizeZ - 1));
        for (int x = 0; x < nx; ++x) {
            along[0][x] = row[x];
            along[2][x] = differenceSteps(row[x], nextY[x]);
            along[3][x] = differenceSteps(row[x], nextZ[x]);
        }
        for (int x = 0; x + 1 < nx; ++x)
            along[1][x] = differenceSteps(row[x], row[x + 1]);
        along[1][nx - 1] = 0;
        for (int c = 0; c < channels; ++c)
            blockMaximaOfRow(along[c], nx, blocksX, pairs.data(), &rows[y * rowBlocks + c], channels);
    }
    columns.assign(size_t(blocksY) * rowBlocks, 0);
    for (int j = 0; j < blocksY; ++j)
        for (int y = reachFirst(j); y <= reachLast(j, ny); ++y)
            takeLarger(&columns[j * rowBlocks], &rows[y * rowBlocks], rowBlocks);
}

}   // namespace

std::vector<uint8_t> crossingBoundLevels(const Volume& volume)
{
    const int blocksX = crossingBoundBlocksFor(volume.sizeX), blocksY = crossingBoundBlocksFor(volume.sizeY);
    const int blocksZ = crossingBoundBlocksFor(volume.sizeZ);
    const size_t layerValues = size_t(blocksX) * blocksY * channels;
    std::vector<uint8_t> levels(layerValues * blocksZ);
    // Runs of layers on the cores, each run going up its slices once (a layer's reach overlaps
    // the next one's by three slices, which the run keeps; the slices at a run's ends are
    // worked out by both runs they touch).
    const int runLayers = std::max(2, blocksZ / 64);
    const int runs = (blocksZ + runLayers - 1) / runLayers;
    forEachSlice(
        runs, volume.voxelCount() * 2,
        [&](int run) {
            std::vector<std::vector<uint16_t>> slices(volume.sizeZ);   // the run's slices, held while reached
            const int firstLayer = run * runLayers, endLayer = std::min(blocksZ, firstLayer + runLayers);
            std::vector<uint16_t> layer(layerValues);
            for (int k = firstLayer; k < endLayer; ++k) {
                std::fill(layer.begin(), layer.end(), 0);
                for (int z = reachFirst(k); z <= reachLast(k, volume.sizeZ); ++z) {
                    if (slices[z].empty())
                        sliceColumns(volume, z, blocksX, blocksY, slices[z]);
                    takeLarger(layer.data(), slices[z].data(), layerValues);
                }
                if (reachFirst(k) < volume.sizeZ)
                    for (int z = reachFirst(k); z < std::min(reachFirst(k + 1), volume.sizeZ); ++z)
                        std::vector<uint16_t>().swap(slices[z]);   // no later layer reaches it
                uint8_t* out = &levels[size_t(k) * layerValues];
                for (size_t i = 0; i < layerValues; i += channels) {
                    out[i] = upperLevel(densityOfTexel(layer[i]));
                    for (int axis = 1; axis < channels; ++axis)
                        out[i + axis] = upperLevel(layer[i + axis] / 65535.0f);
                }
            }
        },
        [](int) {});
    return levels;
}
