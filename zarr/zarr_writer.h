// Writing Zarr v2 arrays and their NGFF 0.4 multiscale group: the metadata texts and the
// encoding of one chunk with the array's codec. Which samples go into which chunk, and the
// levels themselves, are the writer's above (import/store_writer.h).
#pragma once

#include "zarr/zarr_store.h"

#include <string>

// The ".zarray" text of array ("<u2" and so on, C order, no filters; blosc chunks with lz4 and
// byte shuffle at the array's level).
std::string zarrArrayText(const ZarrArray& array);

// The ".zattrs" text of the store's levels (axes z, y, x in millimetres, a scale per level)
// with this program's own facts under "kestrane".
std::string zarrMultiscalesText(const ZarrStore& store, const std::string& name);

// One chunk's samples (chunkBytes() of them, native byte order) as the array's codec stores them.
std::string encodeZarrChunk(const ZarrArray& array, const void* samples);
