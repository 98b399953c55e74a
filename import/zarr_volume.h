// OME-Zarr stores as the viewer's volumes: one level read whole (import/zarr_input.h), the
// finest that the texture budget and the memory available take, then prepared as a ".dat"
// load prepares its samples. The viewer's load sequence takes this reader for stores.
#pragma once

#include "import/conversion.h"
#include "volume/volume.h"
#include "zarr/zarr_store.h"

#include <functional>
#include <string>

// The host memory a store's level may take while it is read ("-hostmemory MB"), in bytes; 0:
// the memory available now, as for any other load.
extern size_t hostMemoryOption;

// The store level the current volume was read from; -1 when it is no store.
extern int loadedStoreLevel;

// The viewer's reader of stores, with the contract of readVolumeFile (volume.h): the finest level
// whose texels fit the texture budget and whose read fits the memory available, loaded whole.
bool readStoreVolumeFile(const std::string& path, Volume& volume, std::string* error = nullptr,
    const VolumeSizeCheck& sizeCheck = VolumeSizeCheck(), SamplePassOutputs* outputs = nullptr);

// The load in two parts, so that a level may be read while the window draws another.
//
// A level read and converted, with the finest level's slices for a coarser one: the slow part,
// which makes no GL calls and reports no progress (it only prints its console lines), so that it
// may run on a thread of its own. Throws ImportError or std::bad_alloc.
struct StoreLevelRead {
    std::string path;
    size_t level = 0;
    ConvertedVolume converted;
    FinerVolume finer;
};
StoreLevelRead readStoreLevel(const std::string& path, const ZarrStore& store, size_t level);

// The level readStoreVolumeFile reads: the finest whose texels fit the texture budget and whose
// read fits the host memory.
size_t finestFittingStoreLevel(const ZarrStore& store);
// The same, printing why not a finer one.
size_t storeLevelToRead(const ZarrStore& store);

// readStoreVolumeFile at the level chooseLevel picks of the store opened.
bool readStoreVolumeFileAt(const std::string& path, const std::function<size_t(const ZarrStore&)>& chooseLevel,
    Volume& volume, std::string* error = nullptr, const VolumeSizeCheck& sizeCheck = VolumeSizeCheck(),
    SamplePassOutputs* outputs = nullptr);

// The rest of the load of a level read, with the contract of readVolumeFile.
bool prepareStoreVolume(StoreLevelRead read, Volume& volume, std::string* error = nullptr,
    SamplePassOutputs* outputs = nullptr);
