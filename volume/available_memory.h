// The memory check of every reader: how much memory is available now, so that a request
// larger than that is refused up front instead of ending in the out-of-memory killer. Shared by
// the volume reader and the scan importer; no GL.
#pragma once

#include <cstddef>
#include <string>

// Whether a buffer of bytes fits in the memory available now (not the machine's total, much
// of which other programs and caches may hold): a larger request is refused up front instead
// of ending in the out-of-memory killer.
bool fitsInMemory(size_t bytes);
// The memory available now in bytes; 0 when the system does not say.
size_t availableMemoryBytes();
// "N MB, more than the memory available now", for "... needs" or "... need".
std::string memoryRefusal(size_t bytes);
