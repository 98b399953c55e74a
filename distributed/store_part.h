// A chunked store cut among MPI ranks as a ".dat" volume is (distributed/volume_parts.h): slabs
// across z of the level one process would draw, each rank reading only the chunks its held
// slices cross.
#pragma once

#include "distributed/volume_parts.h"

#include <string>

// Rank's part of the store at path, its chunks counted in read.bytesRead and read.chunksRead,
// the level in read.storeLevel. Only stores of kestrane-import's 12-bit samples: another
// store's values are mapped by a window of the whole level. False with the reason in error.
bool readStorePart(const std::string& path, int rank, int ranks, PartRead& read, std::string& error);
