#include "volume/slab_plan.h"

#include <algorithm>
#include <array>

namespace {

SlabLayout slabsOf(int axis, int size, int voxels)
{
    SlabLayout layout;
    layout.axis = axis;
    layout.voxels = voxels;
    layout.volumeVoxels = size;
    layout.count = (size + voxels - 1) / voxels;
    return layout;
}

// Whether the driver holds the largest texture of the layout (the slab with overlap on both sides).
bool holdsEverySlab(const SlabLayout& layout, std::array<int, 3> sizes, const TextureHolds& holds)
{
    int largest = 0;
    for (int k = 0; k < layout.count; ++k)
        largest = std::max(largest, layout.heldCount(k));
    sizes[layout.axis] = largest;
    return holds(sizes[0], sizes[1], sizes[2]);
}

}   // namespace

SlabLayout planSlabs(int sizeX, int sizeY, int sizeZ, const TextureHolds& holds, int forcedVoxels)
{
    const std::array<int, 3> sizes = {sizeX, sizeY, sizeZ};
    std::array<int, 3> axes = {2, 1, 0};   // z first among equals: its slabs are whole slices
    std::stable_sort(axes.begin(), axes.end(), [&](int a, int b) { return sizes[a] > sizes[b]; });
    if (forcedVoxels > 0) {
        const SlabLayout forced = slabsOf(axes[0], sizes[axes[0]], std::min(forcedVoxels, sizes[axes[0]]));
        if (forced.count == 1)
            return SlabLayout();
        return forced.count <= maxSlabTextures ? forced : SlabLayout{0};
    }
    if (holds(sizeX, sizeY, sizeZ))
        return SlabLayout();
    for (int axis : axes)
        for (int count = 2; count <= maxSlabTextures; ++count) {
            // Even, so that a slab's half level pairs the voxels as one texture's would.
            int voxels = (sizes[axis] + count - 1) / count;
            voxels += voxels % 2;
            const SlabLayout layout = slabsOf(axis, sizes[axis], voxels);
            if (voxels > slabOverlap && layout.count > 1 && holdsEverySlab(layout, sizes, holds))
                return layout;
        }
    return SlabLayout{0};
}
