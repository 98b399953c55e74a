// Writing a volume as an OME-Zarr store, streaming: z slices of 12-bit samples go in one after
// the other, and each level (the volume, then every axis halved as the viewer's coarser levels
// are, each voxel the mean of 2 x 2 x 2) keeps only the slab of slices its chunks need, so that
// a volume larger than memory converts. The store is written beside its path and moved there
// when finished; a failed write leaves nothing behind.
#pragma once

#include "volume/ini_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Chunks of 64^3 voxels (512 KB of 16-bit samples), blosc-compressed with lz4 and byte shuffle.
inline constexpr int storeChunkEdge = 64;

struct StoreDescription {
    std::array<int64_t, 3> size{0, 0, 0};
    std::array<double, 3> spacing{1.0, 1.0, 1.0};
    ScanFacts scan;   // the window and axes the converter knew, recorded beside the samples
};

class StoreWriter {
public:
    // Throws ImportError when the folder cannot be made.
    StoreWriter(const std::string& path, const StoreDescription& description);
    ~StoreWriter();   // removes an unfinished store
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // The next z slice: size[0] * size[1] samples, x fastest; values past 4095 are kept at 4095.
    void addSlice(const uint16_t* slice);
    // Writes what is left and the metadata and puts the store in place (replacing an earlier
    // store of that name). Throws ImportError.
    void finish();

    int levelCount() const;

private:
    struct Pyramid;
    std::unique_ptr<Pyramid> pyramid;
};

// Writes the ".dat" volume at input (with its ".ini" spacing and scan facts) as a store at
// output, a slab of slices at a time, with "Converting" progress. Throws ImportError.
void convertDatToStore(const std::string& input, const std::string& output);

// Whether a path names a store to write (it ends in ".zarr", in any case).
bool isStoreName(const std::string& path);

struct ConvertedVolume;

// A converted volume in memory (a scan's, a store's) as a store at output. Throws ImportError.
void writeConvertedStore(const std::string& output, const ConvertedVolume& volume);
