/*
 * Works out density gradients by differences of neighbouring voxels, and the steepest one of a
 * volume. computeGradients (floats, whole volume) and computeGradientTexels (16-bit texels, some
 * rows of a slice) both go through forEachGradientOfRow, so they share the same differences and
 * packing and differ only in how they store them. The largest gradient uses AxisRule directly, as
 * it needs unpacked values divided by the voxel spacing.
 */
#include "volume/gradients.h"

#include "volume/load_progress.h"
#include "volume/slice_worker.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The neighbours of one axis for a voxel at coordinate c of n: one-sided at the faces (the
// test against 0 first), central and halved inside. An axis of one sample has no neighbour
// and gives 0, so nothing outside the samples is read.
struct AxisRule {
    // Offsets from the voxel, where 0 is the voxel itself: an axis left at these defaults
    // subtracts a density from itself.
    ptrdiff_t ahead = 0;
    ptrdiff_t behind = 0;
    float scale = 1.0f;

    AxisRule(int c, int n, ptrdiff_t stride)
    {
        if (n < 2)
            return;
        if (c == 0) {
            ahead = stride;
        } else if (c == n - 1) {
            behind = -stride;
        } else {
            ahead = stride;
            behind = -stride;
            scale = 0.5f;
        }
    }
    float at(const uint16_t* v) const { return (densityOfTexel(v[ahead]) - densityOfTexel(v[behind])) * scale; }
};

// Moves -1 .. 1 to 0 .. 1: densities of 0.2 behind and 0.6 ahead give 0.4 * 0.5 = 0.2, packed as
// 0.6, and no change gives 0.5.
inline float packed(float g) { return (g + 1.0f) * 0.5f; }

// Calls store(x, gx, gy, gz) with the packed components of every voxel of row (y, z).
template <typename Store> void forEachGradientOfRow(const Volume& volume, int y, int z, Store store)
{
    const int sizeX = volume.sizeX;
    const ptrdiff_t slice = ptrdiff_t(sizeX) * volume.sizeY;
    // y and z are fixed along the row, so one rule each serves all its voxels.
    const AxisRule ruleY(y, volume.sizeY, sizeX);
    const AxisRule ruleZ(z, volume.sizeZ, slice);
    const uint16_t* row = volume.texelAt(0, y, z);
    auto emit = [&](int x, float gx) {
        const uint16_t* v = row + x;
        store(x, packed(gx), packed(ruleY.at(v)), packed(ruleZ.at(v)));
    };
    auto density = [row](int x) { return densityOfTexel(row[x]); };
    // A row of one voxel has to leave here: the ends below would read outside it.
    if (sizeX < 2) {
        emit(0, 0.0f);
        return;
    }
    // The ends stand outside the loop, which then needs no test for faces. With two voxels the
    // loop does not run and both get the same difference.
    emit(0, density(1) - density(0));
    for (int x = 1; x < sizeX - 1; ++x)
        emit(x, (density(x + 1) - density(x - 1)) * 0.5f);
    emit(sizeX - 1, density(sizeX - 1) - density(sizeX - 2));
}

}   // namespace

void reportGradientSlice(int z, int sliceCount)
{
    const int percent = slicePercent(z, sliceCount);
    std::printf("\r- Computing gradients (%d%%) ...", percent);
    std::fflush(stdout);
    reportLoadProgress("Computing gradients", percent);
}

void reportGradientsComputed()
{
    // Ends the progress line, which each report rewrote from its start with \r.
    std::printf("\n");
    std::fflush(stdout);
    std::printf("- Gradients computed.\n");
    std::fflush(stdout);
}

void computeGradients(const Volume& volume, std::vector<float>& out)
{
    const size_t count = 3 * volume.samples.size();
    if (out.size() != count) {
        // Release the previous buffer first: never hold two at once.
        std::vector<float>().swap(out);
        // May throw when memory is short; out is then empty, as the old buffer is already gone.
        out.resize(count);
    }
    const size_t sizeX = size_t(volume.sizeX);
    forEachSlice(
        volume.sizeZ, volume.samples.size(),
        [&](int z) {
            for (int y = 0; y < volume.sizeY; ++y) {
                // Each slice fills only its own range, so slices can be made side by side.
                float* row = out.data() + 3 * sizeX * (size_t(y) + size_t(volume.sizeY) * size_t(z));
                forEachGradientOfRow(volume, y, z, [row](int x, float gx, float gy, float gz) {
                    row[3 * x] = gx;
                    row[3 * x + 1] = gy;
                    row[3 * x + 2] = gz;
                });
            }
        },
        [&](int z) { reportGradientSlice(z, volume.sizeZ); });
    reportGradientsComputed();
}

// out starts at firstRow and needs room for endRow - firstRow rows. Neighbours still come from the
// whole volume, so a slice made in several row ranges has the same texels as one made at once.
void computeGradientTexels(const Volume& volume, int z, int firstRow, int endRow, uint16_t* out)
{
    constexpr int n = gradientTexelChannels;
    for (int y = firstRow; y < endRow; ++y) {
        uint16_t* row = out + n * size_t(volume.sizeX) * size_t(y - firstRow);
        const uint16_t* samples = volume.texelAt(0, y, z);
        forEachGradientOfRow(volume, y, z, [row, samples](int x, float gx, float gy, float gz) {
            uint16_t* texel = row + n * x;
            texel[0] = unorm16(gx);
            texel[1] = unorm16(gy);
            texel[2] = unorm16(gz);
            texel[3] = samples[x];
        });
    }
}

float largestGradient(const Volume& volume)
{
    return largestGradientOfSlices(volume, 0, 0, volume.sizeZ, volume.sizeZ);
}

// firstZ, endZ and wholeSizeZ count slices of the whole volume; heldFirstZ is the whole volume's
// index of the first slice held here. A held face takes a one-sided difference, even where the
// whole volume goes on.
float largestGradientOfSlices(const Volume& volume, int heldFirstZ, int firstZ, int endZ, int wholeSizeZ)
{
    if (volume.samples.empty())
        return 0.0f;
    // Zero, negative and NaN spacings become 1, so the divisions below stay defined.
    auto positive = [](float spacing) { return spacing > 0.0f ? spacing : 1.0f; };
    const float spacing[3] = {
        positive(volume.spacingX), positive(volume.spacingY), positive(volume.spacingZ)};
    const float extent =
        std::max({volume.sizeX * spacing[0], volume.sizeY * spacing[1], wholeSizeZ * spacing[2]});
    const ptrdiff_t slice = ptrdiff_t(volume.sizeX) * volume.sizeY;
    float largest = 0.0f;
    // Only every second voxel along each axis is looked at. Starting on an even slice of the whole
    // volume (5 becomes 6, 4 stays) makes parts look at the same slices as one pass over the
    // whole.
    for (int wholeZ = firstZ + firstZ % 2; wholeZ < endZ; wholeZ += 2) {
        const int z = wholeZ - heldFirstZ;
        const AxisRule ruleZ(z, volume.sizeZ, slice);
        for (int y = 0; y < volume.sizeY; y += 2) {
            const AxisRule ruleY(y, volume.sizeY, volume.sizeX);
            for (int x = 0; x < volume.sizeX; x += 2) {
                const AxisRule ruleX(x, volume.sizeX, 1);
                const uint16_t* v = volume.texelAt(x, y, z);
                const float g[3] = {
                    ruleX.at(v) / spacing[0], ruleY.at(v) / spacing[1], ruleZ.at(v) / spacing[2]};
                // Squares keep the order of the lengths, so one root at the end is enough.
                largest = std::max(largest, g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
            }
        }
    }
    // Scaled to the longest side of the whole volume: a change of 0.1 per unit over a side of 100
    // gives 10.
    return std::sqrt(largest) * extent;
}
