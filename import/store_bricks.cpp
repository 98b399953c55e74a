/*
 * Serves boxes of a chunked store as texels, either as the source of a brick cache or as pairs of
 * neighbouring slices. cachedStoreSlices builds one SliceBricks that its two returned functions
 * share. A request for slices works out which bricks they cross, has the cache load them and
 * copies the overlapping parts together. Bricks without stored chunks are filled with one texel,
 * and a brick the cache did not deliver is read directly. Both ways convert through
 * storeBoxTexels, so the pieces match.
 */
#include "import/store_bricks.h"

#include "import/zarr_input.h"
#include "volume/texels.h"

#include <algorithm>
#include <memory>
#include <thread>

std::vector<uint16_t> storeBoxTexels(const ZarrStore& store, size_t level, const std::array<int64_t, 3>& first,
    const std::array<int64_t, 3>& extent, bool asItIs, const IntensityWindow& window)
{
    std::vector<uint16_t> texels = convertedStoreBox(store, level, first, extent, asItIs, window);
    for (uint16_t& t : texels)
        t = texelOfSample(t);
    return texels;
}

BrickSource storeBrickSource(const ZarrStore& store, bool asItIs, const IntensityWindow& window, int64_t border)
{
    BrickSource source;
    source.border = border;
    for (const ZarrLevel& level : store.levels)
        source.levelShapes.push_back(level.array.shape);
    // Store, flag and window are captured by value, so the source may outlive the arguments it was
    // made from.
    source.read = [store, asItIs, window](const BrickKey& key, const BrickBox& box) {
        return storeBoxTexels(store, size_t(key.level), box.first, box.extent, asItIs, window);
    };
    source.empty = [store, border](const BrickKey& key) {
        // The box includes the border, so a brick counts as empty only when the voxels it borrows
        // from its neighbours are not stored either.
        const BrickBox box = brickBoxOf(key, store.levels.at(size_t(key.level)).array.shape, border);
        return !zarrBoxStored(store, size_t(key.level), box.first, box.extent);
    };
    return source;
}

namespace {

// A slice's bricks are read on the cores, as a box of chunks would be.
unsigned readerThreads() { return std::clamp(std::thread::hardware_concurrency(), 2u, 8u); }

// The store's level-0 bricks for the slices, and how they are converted.
struct SliceBricks {
    SliceBricks(const ZarrStore& store, bool asItIs, const IntensityWindow& window, size_t budget)
        : store(store)
        , asItIs(asItIs)
        , window(window)
        , cache(storeBrickSource(store, asItIs, window, 0), budget, readerThreads())
    {
    }
    ZarrStore store;
    bool asItIs;
    IntensityWindow window;
    BrickCache cache;
    int fillTexel = -1;   // the texel of the fill value, once a brick of it was met
};

struct Box {
    std::array<int64_t, 3> first{}, extent{};
};

// The part of brick key inside box, or an extent of 0.
Box partOf(const BrickKey& key, const Box& box, const std::array<int64_t, 3>& shape)
{
    const BrickBox brick = brickBoxOf(key, shape, 0);
    Box part;
    for (size_t axis = 0; axis < 3; ++axis) {
        part.first[axis] = std::max(brick.first[axis], box.first[axis]);
        // The end is exclusive. For a box of 100 and 101, a brick over 64 to 127 gives first 100,
        // end 102 and extent 2; one over 0 to 63 gives end 64, before first, which the max turns
        // into 0.
        const int64_t end =
            std::min(brick.first[axis] + brick.extent[axis], box.first[axis] + box.extent[axis]);
        part.extent[axis] = std::max<int64_t>(0, end - part.first[axis]);
    }
    return part;
}

// Copies the part from samples laid out over from (x fastest) into out laid out over to.
void copyPart(const Box& part, const std::vector<uint16_t>& samples, const Box& from, std::vector<uint16_t>& out,
    const Box& to)
{
    for (int64_t z = 0; z < part.extent[2]; ++z)
        for (int64_t y = 0; y < part.extent[1]; ++y) {
            // The index in a box of the row's voxel at x0, counted from that box's own corner. In
            // a box from (10, 20, 30) with extent (4, 5, 6), the voxel (12, 21, 30) is at 2 + 4 *
            // (1 + 5 * 0) = 6.
            auto at = [&](const Box& in, int64_t x0) {
                return size_t(x0 - in.first[0]) +
                    size_t(in.extent[0]) *
                    (size_t(part.first[1] + y - in.first[1]) +
                        size_t(in.extent[1]) * size_t(part.first[2] + z - in.first[2]));
            };
            std::copy_n(samples.begin() + std::ptrdiff_t(at(from, part.first[0])), part.extent[0],
                out.begin() + std::ptrdiff_t(at(to, part.first[0])));
        }
}

std::vector<uint16_t> slicesFromBricks(SliceBricks& bricks, int axis, int first)
{
    const std::array<int64_t, 3> shape = bricks.store.levels.front().array.shape;
    // The whole level across the other two axes and two voxels along axis: for axis 2 and first
    // 10, the slices z = 10 and 11.
    Box box{{0, 0, 0}, shape};
    box.first[size_t(axis)] = first;
    box.extent[size_t(axis)] = 2;
    const std::array<int64_t, 3> count = brickCountOf(shape);
    // Testing the extent along axis alone is enough, since the box covers the level fully along
    // the other two.
    std::vector<BrickKey> keys;
    for (int64_t z = 0; z < count[2]; ++z)
        for (int64_t y = 0; y < count[1]; ++y)
            for (int64_t x = 0; x < count[0]; ++x)
                if (const BrickKey key{0, {x, y, z}}; partOf(key, box, shape).extent[size_t(axis)] > 0)
                    keys.push_back(key);
    // The bricks are asked for together and then waited for, so that the cache's threads can share
    // the reads; the loop below sorts out what became of each.
    bricks.cache.want(keys);
    bricks.cache.waitUntilSettled();
    std::vector<uint16_t> out(size_t(box.extent[0]) * size_t(box.extent[1]) * size_t(box.extent[2]));
    for (const BrickKey& key : keys) {
        const Box part = partOf(key, box, shape);
        if (const std::shared_ptr<const Brick> brick = bricks.cache.find(key)) {
            copyPart(part, brick->samples, Box{brick->box.first, brick->box.extent}, out, box);
            continue;
        }
        if (bricks.cache.foundEmpty(key)) {
            // One voxel is read the ordinary way, so the fill value gets the same conversion as
            // stored samples. The result serves later empty bricks too; -1 cannot be mistaken for
            // it, as texels are unsigned.
            if (bricks.fillTexel < 0)
                bricks.fillTexel =
                    storeBoxTexels(bricks.store, 0, part.first, {1, 1, 1}, bricks.asItIs, bricks.window).front();
            copyPart(part, std::vector<uint16_t>(size_t(part.extent[0] * part.extent[1] * part.extent[2]),
                               uint16_t(bricks.fillTexel)), part, out, box);
            continue;
        }
        // Its read failed: read as asked for, so that the failure is said.
        copyPart(part, storeBoxTexels(bricks.store, 0, part.first, part.extent, bricks.asItIs, bricks.window),
            part, out, box);
    }
    return out;
}

}   // namespace

CachedSlices cachedStoreSlices(const ZarrStore& store, bool asItIs, const IntensityWindow& window, size_t budget)
{
    const std::array<int64_t, 3> count = brickCountOf(store.levels.front().array.shape);
    // Two neighbouring slices may lie in two layers of bricks, so twice the largest layer has to
    // fit. With 4 x 3 x 2 bricks the layers hold 12, 8 and 6, so the budget must cover 24 full
    // bricks.
    const int64_t largestLayer = std::max({count[0] * count[1], count[0] * count[2], count[1] * count[2]});
    if (size_t(2 * largestLayer) * BrickCache::fullBrickBytes(0) > budget)
        return {};
    const auto bricks = std::make_shared<SliceBricks>(store, asItIs, window, budget);
    CachedSlices slices;
    // Both functions hold the same SliceBricks, which lives until the last copy of either is gone.
    slices.twoSlices = [bricks](int axis, int first) { return slicesFromBricks(*bricks, axis, first); };
    slices.cachedBytes = [bricks] { return bricks->cache.figures().residentBytes; };
    return slices;
}
