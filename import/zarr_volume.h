// OME-Zarr stores as the viewer's volumes: one level read whole (import/zarr_input.h), the
// finest that the texture budget and the memory available take, then prepared as a ".dat"
// load prepares its samples. The viewer's load sequence takes this reader for stores.
#pragma once

#include "volume/volume.h"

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
