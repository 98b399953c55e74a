/*
 * Turns one rank's share of a chunked store into prepared samples: the z size of the chosen level
 * gives the slab layout, the layout gives the slices the rank holds, and just those are converted.
 * Import failures and exhausted memory become a false return with a reason.
 */
#include "distributed/store_part.h"

#include "import/scan_volume.h"
#include "import/zarr_input.h"
#include "import/zarr_volume.h"

#include <new>

bool readStorePart(const std::string& path, int rank, int ranks, PartRead& read, std::string& error)
{
    read = PartRead();
    try {
        const ZarrStore store = openStoreForImport(path);
        const size_t level = storeLevelToRead(store);
        const std::array<int64_t, 3>& shape = store.levels[level].array.shape;
        read.storeLevel = int(level);
        read.volumeSizeZ = int(shape[2]);
        read.layout = partLayout(read.volumeSizeZ, ranks);
        read.part = partOfRank(read.layout, rank);
        // A rank past the slab count succeeds without samples, with level, volume size and layout
        // already filled in.
        if (read.part.empty())
            return true;
        ZarrReadCount counted;
        ConvertedVolume slab = convertStoreSlab(
            store, level, read.part.firstHeld, read.part.endHeld - read.part.firstHeld, counted);
        read.samples = preparedSamplesOf(slab);
        read.bytesRead = counted.bytes;
        read.chunksRead = counted.chunks;
        return true;
    } catch (const ImportError& failure) {
        error = failure.what();
    } catch (const std::bad_alloc&) {
        error = "Not enough memory for this rank's part of the store '" + path + "'.";
    }
    return false;
}
