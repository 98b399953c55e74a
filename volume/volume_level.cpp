/*
 * Averages blocks of 2 x 2 x 2 voxels into coarser volumes and chooses the level a ray caster
 * samples. Both kinds of halving share meansOfPairs and differ in the voxel pairs they name:
 * halvedVolume rounds an odd axis up, the half level rounds it down. volumeAtLevel repeats the
 * first kind and sets the spacing at the end.
 */
#include "volume/volume_level.h"

#include "volume/slice_worker.h"
#include "volume/texels.h"
#include "volume/texture_budget.h"

#include <algorithm>
#include <array>

namespace {

using VoxelPair = std::array<int, 2>;

// Texels of size[0] x size[1] x size[2] into texels, x fastest, each the mean of the
// 2 x 2 x 2 voxels that pairOf(axis, c) names along each axis, made on the cores.
template <class PairOf>
void meansOfPairs(const Volume& volume, const int size[3], const PairOf& pairOf, uint16_t* texels)
{
    const size_t count = size_t(size[0]) * size_t(size[1]) * size_t(size[2]);
    // Eight voxels are read for each texel, so the work is given as count * 8. Each z writes a
    // slice of texels of its own, so the calls need no lock.
    forEachSlice(
        size[2], count * 8,
        [&](int z) {
            const VoxelPair zs = pairOf(2, z);
            for (int y = 0; y < size[1]; ++y) {
                const VoxelPair ys = pairOf(1, y);
                uint16_t* out = texels + (size_t(z) * size[1] + y) * size[0];
                for (int x = 0; x < size[0]; ++x) {
                    const VoxelPair xs = pairOf(0, x);
                    float sum = 0.0f;
                    for (int sz : zs)
                        for (int sy : ys)
                            sum += volume.density(xs[0], sy, sz) + volume.density(xs[1], sy, sz);
                    // A pair that names one voxel twice counts it twice, so the sum has eight
                    // terms at the volume's edge too and the factor stays 1/8.
                    out[x] = unorm16(sum * 0.125f);
                }
            }
        },
        [](int) {});
}

}   // namespace

Volume halvedVolume(const Volume& volume)
{
    Volume coarse;
    coarse.sizeX = levelSize(volume.sizeX, 1);
    coarse.sizeY = levelSize(volume.sizeY, 1);
    coarse.sizeZ = levelSize(volume.sizeZ, 1);
    coarse.spacingX = volume.spacingX;
    coarse.spacingY = volume.spacingY;
    coarse.spacingZ = volume.spacingZ;
    const int sizes[3] = {volume.sizeX, volume.sizeY, volume.sizeZ};
    const int coarseSizes[3] = {coarse.sizeX, coarse.sizeY, coarse.sizeZ};
    // An axis that stays keeps its voxels; a halved one pairs them, its last one alone.
    coarse.samples.resize(size_t(coarse.sizeX) * size_t(coarse.sizeY) * size_t(coarse.sizeZ));
    meansOfPairs(
        volume, coarseSizes,
        [&](int axis, int c) {
            if (coarseSizes[axis] == sizes[axis])
                return VoxelPair{c, c};
            // An axis of 5 becomes 3 with the pairs {0, 1}, {2, 3} and {4, 4}: the min keeps 2 * 2
            // + 1 = 5 inside the axis.
            return VoxelPair{2 * c, std::min(2 * c + 1, sizes[axis] - 1)};
        },
        coarse.samples.data());
    return coarse;
}

// The half level of the box into texels, size[axis] = max(1, extent[axis] / 2).
static void halfLevelOfBox(
    const Volume& volume, const int first[3], const int extent[3], const int size[3], uint16_t* texels)
{
    meansOfPairs(
        volume, size,
        [&](int axis, int c) {
            const int a = first[axis] + 2 * c;
            // With first 10 and extent 5 the size is 2 and the pairs are {10, 11} and {12, 13};
            // with extent 1 the min gives {10, 10}.
            return VoxelPair{a, std::min(a + 1, first[axis] + extent[axis] - 1)};
        },
        texels);
}

std::vector<uint16_t> halfLevelTexels(const Volume& volume, const int first[3], const int extent[3])
{
    int size[3];
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = std::max(1, extent[axis] / 2);
    std::vector<uint16_t> texels(size_t(size[0]) * size_t(size[1]) * size_t(size[2]));
    halfLevelOfBox(volume, first, extent, size, texels.data());
    return texels;
}

Volume halfLevelVolume(const Volume& volume)
{
    Volume half;
    half.sizeX = std::max(1, volume.sizeX / 2);
    half.sizeY = std::max(1, volume.sizeY / 2);
    half.sizeZ = std::max(1, volume.sizeZ / 2);
    half.spacingX = 2.0f * volume.spacingX;
    half.spacingY = 2.0f * volume.spacingY;
    half.spacingZ = 2.0f * volume.spacingZ;
    half.samples.resize(size_t(half.sizeX) * size_t(half.sizeY) * size_t(half.sizeZ));
    const int first[3] = {0, 0, 0}, extent[3] = {volume.sizeX, volume.sizeY, volume.sizeZ};
    const int size[3] = {half.sizeX, half.sizeY, half.sizeZ};
    halfLevelOfBox(volume, first, extent, size, half.samples.data());
    return half;
}

Volume volumeAtLevel(const Volume& full, int level)
{
    Volume coarse = halvedVolume(full);
    // The halving above is the first level, so the loop adds level - 1 more.
    for (int l = 1; l < level; ++l)
        coarse = halvedVolume(coarse);
    // Taken from the sizes, not from powers of two: 5 voxels of spacing 1 that became 3 get
    // spacing 5/3, and an axis that stayed keeps its own.
    coarse.spacingX = full.spacingX * float(full.sizeX) / float(coarse.sizeX);
    coarse.spacingY = full.spacingY * float(full.sizeY) / float(coarse.sizeY);
    coarse.spacingZ = full.spacingZ * float(full.sizeZ) / float(coarse.sizeZ);
    return coarse;
}

int sampleLevelFor(float stepBoxUnits, const Volume& volume, int levels)
{
    const int sizes[3] = {volume.sizeX, volume.sizeY, volume.sizeZ};
    const float spacings[3] = {volume.spacingX, volume.spacingY, volume.spacingZ};
    float longestExtent = 0.0f, finestSpacing = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float spacing = spacings[axis] > 0.0f ? spacings[axis] : 1.0f;   // as the shader reads it
        longestExtent = std::max(longestExtent, float(sizes[axis]) * spacing);
        finestSpacing = axis == 0 ? spacing : std::min(finestSpacing, spacing);
    }
    if (levels <= 0 || !(longestExtent > 0.0f))
        return 0;
    // With 512 voxels of spacing 1 along each axis, a step of 0.01 crosses 5.12 voxels and takes
    // level 1; a step of 0.005 crosses 2.56 and stays at 0.
    const float voxelsPerStep = stepBoxUnits * longestExtent / finestSpacing;
    return voxelsPerStep >= voxelsPerStepOfHalfLevel ? 1 : 0;
}
