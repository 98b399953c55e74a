// Chunked multiscale stores on disk: the NGFF 0.4 "multiscales" metadata over Zarr v2 arrays
// (".zgroup", ".zattrs", ".zarray"), read and written. Owns the metadata, the chunk keys and
// the chunk codecs (raw, zlib/gzip, zstd, blosc); what the samples mean and how a level
// becomes a volume is left to the readers above (import/zarr_scan.h).
//
// Arrays have three spatial axes (leading axes of length 1, such as time and channel, are
// allowed), C order, no filters, and the sample types uint8, uint16, int16 and float32 in
// either byte order. Anything else, and every store that lies, is refused with a ZarrError
// that names the file and the cause.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct ZarrError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class ZarrType { UInt8, UInt16, Int16, Float32 };
enum class ZarrCodec { Raw, Zlib, Zstd, Blosc };

size_t zarrTypeBytes(ZarrType type);
// The "dtype" of the type in little-endian order ("<u2", "|u1").
std::string zarrDtype(ZarrType type);

// Limits that no honest store reaches: a bad one is refused before anything is allocated.
inline constexpr int64_t zarrMaxAxis = int64_t(1) << 20;          // voxels along an axis
inline constexpr size_t zarrMaxChunkBytes = size_t(1) << 30;      // one decoded chunk
inline constexpr size_t zarrMaxMetadataBytes = size_t(1) << 20;   // one JSON file
inline constexpr size_t zarrMaxLevels = 32;

// One array as its ".zarray" describes it. Sizes are (x, y, z): x is the last (fastest) axis.
struct ZarrArray {
    std::array<int64_t, 3> shape{0, 0, 0};
    std::array<int64_t, 3> chunks{0, 0, 0};
    int leadingAxes = 0;   // axes of length 1 before z (time, channel)
    ZarrType type = ZarrType::UInt16;
    bool bigEndian = false;
    ZarrCodec codec = ZarrCodec::Raw;
    int codecLevel = 0;
    double fillValue = 0.0;
    char separator = '.';

    size_t chunkVoxels() const { return size_t(chunks[0]) * size_t(chunks[1]) * size_t(chunks[2]); }
    size_t chunkBytes() const { return chunkVoxels() * zarrTypeBytes(type); }
    int64_t chunkCount(int axis) const { return (shape[axis] + chunks[axis] - 1) / chunks[axis]; }
    size_t voxelCount() const { return size_t(shape[0]) * size_t(shape[1]) * size_t(shape[2]); }
};

// The ".zarray" text; name is the file named in messages.
ZarrArray parseZarrArray(const std::string& json, const std::string& name);

// The key of chunk (x, y, z) below the array's folder ("0.3.1", or "0/0/0/3/1" with leading axes).
std::string zarrChunkKey(const ZarrArray& array, int64_t x, int64_t y, int64_t z);

// A chunk's stored bytes decoded into out (chunkBytes() of them, the samples in the native
// byte order). Refuses a chunk that decodes to fewer or more bytes than that.
void decodeZarrChunk(
    const ZarrArray& array, const std::string& stored, std::vector<char>& out, const std::string& name);

// One level of a multiscale image: its array and the spacing of its voxels (x, y, z).
struct ZarrLevel {
    std::string path;   // below the store, as the metadata names it
    ZarrArray array;
    std::array<double, 3> scale{1.0, 1.0, 1.0};
};

struct ZarrStore {
    std::string root;
    std::vector<ZarrLevel> levels;   // finest first
    // What this program's writer records under "kestrane": that the samples are already the
    // viewer's 12-bit values ("samples": "12-bit"), whether x, y, z are the patient's axes, and
    // the scan's values that 0 and 4095 stand for ("window": [low, high]).
    bool twelveBitSamples = false;
    bool axesKnown = false;
    bool windowGiven = false;
    double windowLow = 0.0, windowHigh = 0.0;
};

// The levels a ".zattrs" names (its first multiscale image), with their scales; the arrays
// are left empty. Dataset paths that leave the store are refused.
ZarrStore parseZarrMultiscales(const std::string& json, const std::string& name);

// Whether a path names a store: a folder with ".zattrs", ".zgroup" or ".zarray", or a name
// ending in ".zarr".
bool looksLikeZarrStore(const std::string& path);

// Whether a folder holds a store's metadata (".zattrs", ".zgroup" or ".zarray").
bool holdsZarrMetadata(const std::string& folder);

// The store at root: a multiscale group, or a single array (one level). Every level's
// ".zarray" is read and checked against the others (each coarser or equal, same type).
ZarrStore openZarrStore(const std::string& root);

// Whether any chunk that the box of extent voxels from first crosses inside a level is stored
// (every other chunk is the fill value); a file or link of a chunk's name counts as stored.
bool zarrBoxStored(const ZarrStore& store, size_t level, const std::array<int64_t, 3>& first,
    const std::array<int64_t, 3>& extent);

// The samples of a whole level, x fastest, in the array's type and native byte order
// (voxelCount() * zarrTypeBytes()); missing chunks give the fill value.
std::vector<char> readZarrLevel(const ZarrStore& store, size_t level);

// What a read took from the store: the chunk files read and their stored bytes (missing
// chunks, the fill value, take none).
struct ZarrReadCount {
    std::uint64_t chunks = 0;
    std::uint64_t bytes = 0;
};

// The samples of the box of extent voxels from first (x, y, z) inside a level, the same way;
// only the chunks the box crosses are read, and added to counted when given.
std::vector<char> readZarrBox(const ZarrStore& store, size_t level, const std::array<int64_t, 3>& first,
    const std::array<int64_t, 3>& extent, ZarrReadCount* counted = nullptr);
