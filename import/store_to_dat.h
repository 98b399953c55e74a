// A store's finest level converted to a ".dat" volume a slab of z slices at a time, so that a
// store larger than memory converts: the same files and console lines as the level read whole
// and converted (zarr_input.h). A window from percentiles counts every stored value on a first
// pass over the slabs; the second maps and writes them.
#pragma once

#include "import/conversion_request.h"
#include "zarr/zarr_store.h"

#include <cstdint>
#include <string>

// Whether the store converts slab by slab: its samples taken as they are, a window given, or a
// type whose every value can be counted; and no axis of one voxel (the volume holds it twice).
bool storeConvertsInSlabs(const ZarrStore& store, const ConversionRequest& request);

// The z slices read at a time: one layer of the finest level's chunks.
int64_t storeSlabSlices(const ZarrStore& store);

// Converts level 0 of the store to request.output with its side file. Throws ImportError.
void convertStoreToDat(const ZarrStore& store, const ConversionRequest& request);
