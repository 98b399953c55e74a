#include "volume/volume_level.h"

#include "volume/slice_worker.h"
#include "volume/texels.h"
#include "volume/texture_budget.h"

#include <algorithm>

namespace {

// The two source coordinates a coarse voxel covers (one where the axis stays or runs out).
struct Pair {
    int first, second;
    Pair(int c, int sourceSize, bool halving)
        : first(halving ? 2 * c : c)
        , second(halving ? std::min(2 * c + 1, sourceSize - 1) : c)
    {
    }
};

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
    coarse.samples.resize(size_t(coarse.sizeX) * size_t(coarse.sizeY) * size_t(coarse.sizeZ));
    const bool halvesX = coarse.sizeX != volume.sizeX, halvesY = coarse.sizeY != volume.sizeY,
               halvesZ = coarse.sizeZ != volume.sizeZ;
    forEachSlice(
        coarse.sizeZ, coarse.samples.size() * 8,
        [&](int z) {
            const Pair zs(z, volume.sizeZ, halvesZ);
            for (int y = 0; y < coarse.sizeY; ++y) {
                const Pair ys(y, volume.sizeY, halvesY);
                uint16_t* out = coarse.samples.data() + coarse.indexOf(0, y, z);
                for (int x = 0; x < coarse.sizeX; ++x) {
                    const Pair xs(x, volume.sizeX, halvesX);
                    float sum = 0.0f;
                    for (int sz : {zs.first, zs.second})
                        for (int sy : {ys.first, ys.second})
                            sum += volume.density(xs.first, sy, sz) + volume.density(xs.second, sy, sz);
                    out[x] = unorm16(sum * 0.125f);
                }
            }
        },
        [](int) {});
    return coarse;
}

Volume volumeAtLevel(const Volume& full, int level)
{
    Volume coarse = halvedVolume(full);
    for (int l = 1; l < level; ++l)
        coarse = halvedVolume(coarse);
    coarse.spacingX = full.spacingX * float(full.sizeX) / float(coarse.sizeX);
    coarse.spacingY = full.spacingY * float(full.sizeY) / float(coarse.sizeY);
    coarse.spacingZ = full.spacingZ * float(full.sizeZ) / float(coarse.sizeZ);
    return coarse;
}
