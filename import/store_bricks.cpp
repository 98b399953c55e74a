#include "import/store_bricks.h"

#include "import/zarr_input.h"
#include "volume/texels.h"

std::vector<uint16_t> storeBoxTexels(const ZarrStore& store, size_t level, const std::array<int64_t, 3>& first,
    const std::array<int64_t, 3>& extent, bool asItIs, const IntensityWindow& window)
{
    std::vector<uint16_t> texels = convertedStoreBox(store, level, first, extent, asItIs, window);
    for (uint16_t& t : texels)
        t = texelOfSample(t);
    return texels;
}

BrickSource storeBrickSource(const ZarrStore& store, bool asItIs, const IntensityWindow& window)
{
    BrickSource source;
    for (const ZarrLevel& level : store.levels)
        source.levelShapes.push_back(level.array.shape);
    source.read = [store, asItIs, window](const BrickKey& key, const BrickBox& box) {
        return storeBoxTexels(store, size_t(key.level), box.first, box.extent, asItIs, window);
    };
    source.empty = [store](const BrickKey& key) {
        const BrickBox box = brickBoxOf(key, store.levels.at(size_t(key.level)).array.shape);
        return !zarrBoxStored(store, size_t(key.level), box.first, box.extent);
    };
    return source;
}
