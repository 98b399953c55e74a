// OME-Zarr stores (zarr/zarr_store.h) as input of kestrane-import and of the viewer: one level
// of the store read whole and made the converted volume. A store this program wrote holds the
// viewer's 12-bit samples already and records the scan's window and axes: it is taken as it
// is. Any other store is mapped as scans are (the window given, else two percentiles; the axes
// as stored). Both read in this process: the reader is ours and fuzzed, no library's.
#pragma once

#include "import/conversion.h"
#include "zarr/zarr_store.h"

#include <string>

// The store at path, its metadata checked; throws ImportError with the reason.
ZarrStore openStoreForImport(const std::string& path);

// Level level of the store as the converted volume, with its console line ("- OME-Zarr store,
// uint16, level 1 of 4: 151 x 185 x 158 samples of 2 x 2 x 2."). The spacing of a coarser level
// keeps the finest level's extent, as the viewer's own coarser levels do. Throws ImportError.
ConvertedVolume convertStoreLevel(const ZarrStore& store, size_t level, const ConversionRequest& request);

// The level as a scan without samples (its size, spacing and type), after its console line.
Scan describedStoreLevel(const ZarrStore& store, size_t level);

// The result of a store taken as it is: the plan with the axes and window the store records.
ConversionResult asItIsResult(const ZarrStore& store, const ConversionResult& plan);

// Slices firstZ to firstZ + countZ - 1 of a level as the converted volume (its size that of the
// slices), reading only the chunks they cross, added to counted; the level's console line as for
// the whole. Only stores taken as they are: another store's window is the whole level's. Throws
// ImportError.
ConvertedVolume convertStoreSlab(
    const ZarrStore& store, size_t level, int64_t firstZ, int64_t countZ, ZarrReadCount& counted);

// Whether the store's samples are taken as they are (12-bit ones of this program, no window given).
bool storeTakenAsItIs(const ZarrStore& store, const ConversionRequest& request);

// The box of extent voxels from first inside a level as the converted volume's 12-bit samples
// (x fastest, the axes as stored): as they are, or mapped by window. Throws ImportError.
std::vector<uint16_t> convertedStoreBox(const ZarrStore& store, size_t level,
    const std::array<int64_t, 3>& first, const std::array<int64_t, 3>& extent, bool asItIs,
    const IntensityWindow& window);

// The finest level whose voxels number at most maxVoxels, none of its axes past what a volume
// holds; the coarsest when none is.
size_t finestStoreLevelWithin(const ZarrStore& store, size_t maxVoxels);
