// Arbitrary bytes as a store's metadata and one chunk: the first two bytes give the length of
// the JSON text (read as ".zattrs" and as ".zarray"), the rest is the chunk's stored bytes.
// When the text is no array, a small array of the codec and type the third byte picks decodes
// the chunk, so that every codec sees the fuzzer's bytes. Refusals are ZarrErrors; anything
// else is a finding.
#include "zarr/zarr_store.h"

#include <cstdint>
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
