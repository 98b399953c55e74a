/*
 * Turns array and store descriptions into Zarr metadata text, and packs one chunk's samples with
 * the array's codec. Nothing here touches the disk: results come back as strings for the caller to
 * store. The ".zarray" text and the chunk encoder both follow the codec in ZarrArray, so a chunk
 * must be encoded with the same array that was described.
 */
#include "zarr/zarr_writer.h"

#include <blosc.h>
#include <nlohmann/json.hpp>
#include <zlib.h>
#include <zstd.h>

using Json = nlohmann::json;

namespace {

Json compressorOf(const ZarrArray& array)
{
    switch (array.codec) {
    case ZarrCodec::Raw:
        return nullptr;
    case ZarrCodec::Zlib:
        return {{"id", "zlib"}, {"level", array.codecLevel}};
    case ZarrCodec::Zstd:
        return {{"id", "zstd"}, {"level", array.codecLevel}};
    case ZarrCodec::Blosc:
        break;
    }
    // These settings mirror the arguments encodeZarrChunk passes to blosc_compress_ctx; change
    // both together.
    return {
        {"id", "blosc"}, {"cname", "lz4"}, {"clevel", array.codecLevel}, {"shuffle", 1}, {"blocksize", 0}};
}

// Zarr lists axes slowest first: z, y, x.
Json zyx(const std::array<int64_t, 3>& xyz) { return Json::array({xyz[2], xyz[1], xyz[0]}); }

}   // namespace

std::string zarrArrayText(const ZarrArray& array)
{
    const Json json = {{"zarr_format", 2}, {"shape", zyx(array.shape)}, {"chunks", zyx(array.chunks)},
        {"dtype", zarrDtype(array.type)}, {"compressor", compressorOf(array)},
        {"fill_value", array.fillValue}, {"order", "C"}, {"filters", nullptr},
        {"dimension_separator", std::string(1, array.separator)}};
    return json.dump(4);
}

std::string zarrMultiscalesText(const ZarrStore& store, const std::string& name)
{
    Json axes = Json::array();
    for (const char* axis : {"z", "y", "x"})
        axes.push_back({{"name", axis}, {"type", "space"}, {"unit", "millimeter"}});
    Json datasets = Json::array();
    for (const ZarrLevel& level : store.levels) {
        // Stored x first, written z first: a scale of {0.5, 0.5, 2.0} becomes [2.0, 0.5, 0.5].
        const Json scale = Json::array({level.scale[2], level.scale[1], level.scale[0]});
        datasets.push_back({{"path", level.path},
            {"coordinateTransformations", Json::array({{{"type", "scale"}, {"scale", scale}}})}});
    }
    Json own = {{"samples", store.twelveBitSamples ? "12-bit" : "as stored"}, {"axesKnown", store.axesKnown}};
    // The key is left out when no window is known, so its absence differs from a window of [0, 0].
    if (store.windowGiven)
        own["window"] = Json::array({store.windowLow, store.windowHigh});
    const Json json = {{"multiscales",
                           Json::array({{{"version", "0.4"}, {"name", name}, {"axes", axes},
                               {"datasets", datasets}, {"type", "mean"}}})},
        {"kestrane", own}};
    // dump throws on strings that are not valid UTF-8, which matters for name and the level paths.
    return json.dump(4);
}

std::string encodeZarrChunk(const ZarrArray& array, const void* samples)
{
    // The size comes from chunks, not shape, so a chunk at the array's edge must also arrive
    // padded to full size.
    const size_t bytes = array.chunkBytes();
    std::string out;
    switch (array.codec) {
    case ZarrCodec::Raw:
        out.assign(static_cast<const char*>(samples), bytes);
        return out;
    case ZarrCodec::Zlib: {
        // Goes in as the buffer's capacity and comes back as the compressed length, hence the
        // second resize.
        uLongf size = compressBound(uLong(bytes));
        out.resize(size);
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, static_cast<const Bytef*>(samples),
                uLong(bytes), array.codecLevel) != Z_OK)
            throw ZarrError("zlib could not compress a chunk.");
        out.resize(size);
        return out;
    }
    case ZarrCodec::Zstd: {
        out.resize(ZSTD_compressBound(bytes));
        const size_t size = ZSTD_compress(out.data(), out.size(), samples, bytes, array.codecLevel);
        // Errors share the return value with the length, so test before resizing.
        if (ZSTD_isError(size))
            throw ZarrError("zstd could not compress a chunk.");
        out.resize(size);
        return out;
    }
    case ZarrCodec::Blosc:
        break;
    }
    out.resize(bytes + BLOSC_MAX_OVERHEAD);
    const int size = blosc_compress_ctx(array.codecLevel, BLOSC_SHUFFLE, zarrTypeBytes(array.type), bytes,
        samples, out.data(), out.size(), "lz4", 0, 1);
    // Zero means the output did not fit and negative is an error; a negative cast to size_t would
    // be huge.
    if (size <= 0)
        throw ZarrError("blosc could not compress a chunk.");
    out.resize(size_t(size));
    return out;
}
