// A ".dat" volume cut among MPI ranks: slabs across z, the file's slowest axis, so that each
// rank reads one contiguous run of whole slices. The slabs are those of the shader's slab
// layout (gl/shader_constants.h): a rank's part is slab k of it, held with slabOverlap voxels
// of its neighbours on either side, which the filter and the gradients at its faces read.
#pragma once

#include "gl/shader_constants.h"
#include "volume/volume.h"

#include <cstdint>
#include <string>

// The slices of z one rank owns and the ones it holds (its own and the overlap); end exclusive.
struct VolumePart {
    int firstOwn = 0;
    int endOwn = 0;
    int firstHeld = 0;
    int endHeld = 0;
    bool empty() const { return endOwn <= firstOwn; }
};

// At most `ranks` slabs of an even number of slices across z (count 1 for one rank), each
// holding slabOverlap slices more of its neighbours; the last one keeps at least slabOverlap
// slices of its own, so that every held range lies inside the volume. Ranks past the count
// hold nothing.
SlabLayout partLayout(int sizeZ, int ranks);

// Slab `rank` of the layout; an empty part past its count.
VolumePart partOfRank(const SlabLayout& layout, int rank);

// One rank's part as it was read: the held slices only (sizeZ is their count), and the bytes
// taken from the file for them, header included.
struct PartRead {
    PreparedSamples samples;
    int volumeSizeZ = 0;   // the whole volume's slices
    VolumePart part;
    SlabLayout layout;
    std::uint64_t bytesRead = 0;
    std::uint64_t chunksRead = 0;   // a store's chunk files (their bytes in bytesRead)
    int storeLevel = -1;            // the store's level read; -1 for a ".dat"
};

// Reads the header and then only the held slices of rank's part of the ".dat" file at path,
// with its ".ini" spacing; a file shorter than its header says gives zeros past its end, as the
// whole volume's read does. False with the reason in error.
bool readVolumePart(const std::string& path, int rank, int ranks, PartRead& read, std::string& error);
