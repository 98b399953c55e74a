// Arbitrary bytes as a store's metadata and one chunk: the first two bytes give the length of
// the JSON text (read as ".zattrs" and as ".zarray"), the rest is the chunk's stored bytes.
// When the text is no array, a small array of the codec and type the third byte picks decodes
// the chunk, so that every codec sees the fuzzer's bytes. A small array that the text does
// describe is also written as a store in /dev/shm, with the chunk as its first one, and read
// whole and by a box, so that the placement of chunks sees the metadata's shapes. Refusals are
// ZarrErrors; anything else is a finding.
#include "zarr/zarr_store.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

ZarrArray fallbackArray(uint8_t pick)
{
    ZarrArray array;
    array.codec = ZarrCodec(pick % 4);
    array.type = ZarrType((pick / 4) % 4);
    array.bigEndian = (pick & 16) != 0;
    array.chunks = {int64_t(1 + (pick >> 5)), 4, 3};
    array.shape = {5, 5, 5};
    return array;
}

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(content.data(), std::streamsize(content.size()));
}

// The array as a one-level store of its own: the chunk is chunk 0, the others are missing.
void readAsStore(const ZarrArray& array, const std::string& text, const std::string& chunk)
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = "/dev/shm/kestrane_zarr_fuzz_" + std::to_string(getpid());
        std::filesystem::create_directories(f);
        return f;
    }();
    std::error_code ignored;
    std::filesystem::remove_all(folder / "0", ignored);
    std::filesystem::create_directories(folder / "0");
    writeFile(folder / ".zattrs", R"({"multiscales": [{"version": "0.4", "datasets": [{"path": "0"}]}]})");
    writeFile(folder / "0" / ".zarray", text);
    const std::filesystem::path key = folder / "0" / zarrChunkKey(array, 0, 0, 0);
    std::filesystem::create_directories(key.parent_path(), ignored);
    writeFile(key, chunk);
    try {
        const ZarrStore store = openZarrStore(folder.string());
        readZarrLevel(store, 0);
        const std::array<int64_t, 3>& shape = store.levels[0].array.shape;
        readZarrBox(store, 0, {shape[0] / 2, shape[1] / 3, shape[2] - 1}, {(shape[0] + 1) / 2, 1, 1});
    } catch (const ZarrError&) {
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t textLength = std::min(size - 3, size_t(data[0]) | size_t(data[1]) << 8);
    const std::string text(reinterpret_cast<const char*>(data + 3), textLength);
    const std::string chunk(reinterpret_cast<const char*>(data + 3 + textLength), size - 3 - textLength);
    try {
        parseZarrMultiscales(text, "fuzz/.zattrs");
    } catch (const ZarrError&) {
    }
    ZarrArray array = fallbackArray(data[2]);
    try {
        array = parseZarrArray(text, "fuzz/.zarray");
        zarrChunkKey(array, array.chunkCount(0) - 1, array.chunkCount(1) - 1, array.chunkCount(2) - 1);
        if (array.voxelCount() <= (size_t(1) << 16) && array.chunkBytes() <= (size_t(1) << 20))
            readAsStore(array, text, chunk);
    } catch (const ZarrError&) {
    }
    if (array.chunkBytes() > (size_t(1) << 22))   // a large chunk costs time, not coverage
        return 0;
    std::vector<char> out;
    try {
        decodeZarrChunk(array, chunk, out, "fuzz/0.0.0");
    } catch (const ZarrError&) {
    }
    return 0;
}
