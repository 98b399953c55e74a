// A store's levels as the brick cache's source (bricks/brick_cache.h): each brick's box read
// from its level and converted as the level read whole is, made texels; a brick none of whose
// chunks is stored is empty (all fill) and never read.
#pragma once

#include "bricks/brick_cache.h"
#include "import/intensity_window.h"
#include "zarr/zarr_store.h"

// The box of extent voxels from first inside a level as texels, converted as the level read
// whole is. Throws ImportError.
std::vector<uint16_t> storeBoxTexels(const ZarrStore& store, size_t level, const std::array<int64_t, 3>& first,
    const std::array<int64_t, 3>& extent, bool asItIs, const IntensityWindow& window);

BrickSource storeBrickSource(const ZarrStore& store, bool asItIs, const IntensityWindow& window);
