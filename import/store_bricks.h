// A store's levels as the brick cache's source (bricks/brick_cache.h): each brick's box read
// from its level and converted as the level read whole is, made texels; a brick none of whose
// chunks is stored is empty (all fill) and never read.
#pragma once

#include "bricks/brick_cache.h"
#include "import/intensity_window.h"
#include "zarr/zarr_store.h"

#include <functional>
#include <vector>

// The box of extent voxels from first inside a level as texels, converted as the level read
// whole is. Throws ImportError.
std::vector<uint16_t> storeBoxTexels(const ZarrStore& store, size_t level, const std::array<int64_t, 3>& first,
    const std::array<int64_t, 3>& extent, bool asItIs, const IntensityWindow& window);

BrickSource storeBrickSource(
    const ZarrStore& store, bool asItIs, const IntensityWindow& window, int64_t border = brickBorder);

// Two slices of level 0 at a time, from first across axis (as the slice view asks for them), put
// together from a cache of its bricks (no border) that holds at most budget bytes, the least
// recently used evicted: the slices next to the last come without a read. The parts of bricks
// that are all fill are read as asked for. None (empty functions) where two layers of bricks
// across some axis would not fit the budget.
struct CachedSlices {
    std::function<std::vector<uint16_t>(int axis, int first)> twoSlices;
    std::function<size_t()> cachedBytes;
};
CachedSlices cachedStoreSlices(const ZarrStore& store, bool asItIs, const IntensityWindow& window, size_t budget);
