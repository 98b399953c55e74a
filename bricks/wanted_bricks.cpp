/*
 * Chooses which bricks to show by walking the levels from coarse to fine. Each brick of the
 * coarsest level is dropped if out of view, replaced by its children if its voxels look too large
 * from the eye, or else kept with its distance. A kept brick therefore stands in for its finer
 * ones, and the result runs from the nearest outwards.
 */
#include "bricks/wanted_bricks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Region {
    std::array<double, 3> low{}, high{};   // in level-0 voxels
};

Region regionOf(const BrickKey& key, const std::vector<std::array<int64_t, 3>>& shapes)
{
    const std::array<int64_t, 3>& shape = shapes[size_t(key.level)];
    Region region;
    for (size_t axis = 0; axis < 3; ++axis) {
        // The ratio of the shapes rather than a power of two, so odd sizes still end at the
        // volume's edge: with 181 voxels over 91, brick 1 spans 127.3 to 181.
        const double scale = double(shapes[0][axis]) / double(shape[axis]);
        region.low[axis] = double(key.index[axis] * brickEdge) * scale;
        region.high[axis] = double(std::min(shape[axis], (key.index[axis] + 1) * brickEdge)) * scale;
    }
    return region;
}

// The distance from the eye to the region's nearest point, in the spacing's units.
double distanceTo(const Region& region, const BrickView& view)
{
    double sum = 0.0;
    for (size_t axis = 0; axis < 3; ++axis) {
        // An eye inside the region's range is its own nearest point, so a brick around the eye has
        // distance 0.
        const double nearest = std::clamp(view.eye[axis], region.low[axis], region.high[axis]);
        const double d = (view.eye[axis] - nearest) * view.spacing[axis];
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Outside when all eight corners lie beyond one plane of the clip box.
bool inView(const Region& region, const BrickView& view)
{
    int beyond[6] = {0, 0, 0, 0, 0, 0};
    // Column by column, with the translation in elements 12 to 14.
    const std::array<double, 16>& m = view.clipOfVoxel;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? region.high[0] : region.low[0],
            corner & 2 ? region.high[1] : region.low[1], corner & 4 ? region.high[2] : region.low[2]};
        double clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = m[size_t(row)] * p[0] + m[size_t(4 + row)] * p[1] + m[size_t(8 + row)] * p[2] + m[size_t(12 + row)];
        for (int axis = 0; axis < 3; ++axis) {
            // Compared with w without dividing by it, which keeps the test right for corners
            // behind the eye, where w is negative. A box near a corner of the view may pass though
            // it is outside.
            beyond[2 * axis] += clip[axis] < -clip[3];
            beyond[2 * axis + 1] += clip[axis] > clip[3];
        }
    }
    return std::none_of(std::begin(beyond), std::end(beyond), [](int n) { return n == 8; });
}

// The largest edge of a voxel of the level, in the spacing's units.
double voxelSizeAt(int level, const std::vector<std::array<int64_t, 3>>& shapes, const BrickView& view)
{
    double size = 0.0;
    for (size_t axis = 0; axis < 3; ++axis)
        size = std::max(size,
            view.spacing[axis] * double(shapes[0][axis]) / double(shapes[size_t(level)][axis]));
    return size;
}

// The bricks of the finer level that cover a brick: two along each axis the finer level halves.
std::vector<BrickKey> childrenOf(const BrickKey& key, const std::vector<std::array<int64_t, 3>>& shapes)
{
    const int finer = key.level - 1;
    const std::array<int64_t, 3> count = brickCountOf(shapes[size_t(finer)]);
    std::array<std::vector<int64_t>, 3> along;
    for (size_t axis = 0; axis < 3; ++axis) {
        // An axis of equal size in both levels keeps its brick index.
        const bool halved = shapes[size_t(finer)][axis] != shapes[size_t(key.level)][axis];
        const int64_t first = halved ? 2 * key.index[axis] : key.index[axis];
        // The second child may not exist: 181 voxels make 3 bricks and 91 make 2, so brick 1 has
        // child 2 but no child 3.
        for (int64_t i = first; i <= (halved ? first + 1 : first); ++i)
            if (i < count[axis])
                along[axis].push_back(i);
    }
    std::vector<BrickKey> children;
    for (int64_t z : along[2])
        for (int64_t y : along[1])
            for (int64_t x : along[0])
                children.push_back({finer, {x, y, z}});
    return children;
}

}   // namespace

std::vector<BrickKey> wantedBricks(const std::vector<std::array<int64_t, 3>>& levelShapes, int coarsest,
    int finest, const BrickView& view, size_t limit)
{
    std::vector<BrickKey> open;
    const std::array<int64_t, 3> count = brickCountOf(levelShapes[size_t(coarsest)]);
    for (int64_t z = 0; z < count[2]; ++z)
        for (int64_t y = 0; y < count[1]; ++y)
            for (int64_t x = 0; x < count[0]; ++x)
                open.push_back({coarsest, {x, y, z}});
    std::vector<std::pair<double, BrickKey>> chosen;
    while (!open.empty()) {
        const BrickKey key = open.back();
        open.pop_back();
        const Region region = regionOf(key, levelShapes);
        if (!inView(region, view))
            continue;
        const double distance = distanceTo(region, view);
        // True when a voxel covers more than one pixel at the brick's nearest point. With 1000
        // pixels per radian and a distance of 1500, a voxel of 2 gives 2000 and is refined, while
        // one of 1 gives 1000 and is kept. Written as a product, it also holds at distance 0.
        const bool coarse = voxelSizeAt(key.level, levelShapes, view) * view.pixelsPerRadian > distance;
        if (coarse && key.level > finest) {
            for (const BrickKey& child : childrenOf(key, levelShapes))
                open.push_back(child);
        } else if (key.level < coarsest)
            chosen.push_back({distance, key});
    }
    // Equal distances fall back on the order of the keys, so the same view gives the same list.
    // The limit then cuts off the farthest.
    std::sort(chosen.begin(), chosen.end());
    std::vector<BrickKey> wanted;
    for (size_t i = 0; i < chosen.size() && i < limit; ++i)
        wanted.push_back(chosen[i].second);
    return wanted;
}
