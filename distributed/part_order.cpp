/*
 * Sorts the ranks that hold a slab by their distance in slabs from the one nearest the eye.
 */
#include "distributed/part_order.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::vector<int> partOrderFromEye(const SlabLayout& layout, double eyeAlongAxis, int ranks)
{
    const double voxel = eyeAlongAxis * layout.volumeVoxels;
    const int count = std::min(layout.count, ranks);
    // An eye beyond either end counts as in the end slab.
    const int eyeSlab = voxel < 0 ? 0 : std::min(int(std::floor(voxel / std::max(layout.voxels, 1))), count - 1);
    std::vector<int> order(ranks);
    for (int rank = 0; rank < ranks; ++rank)
        order[rank] = rank;
    // With 4 slabs of 64 voxels, an eye at 0.6 of 256 is in slab 2, giving 2, 1, 3, 0. Ranks from
    // count on stay last.
    std::stable_sort(order.begin(), order.begin() + count,
        [eyeSlab](int a, int b) { return std::abs(a - eyeSlab) < std::abs(b - eyeSlab); });
    return order;
}
