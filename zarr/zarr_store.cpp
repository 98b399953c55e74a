/*
 * Reads images in Zarr format 2 from a folder and returns boxes of voxels as plain sample bytes, x
 * fastest. openZarrStore turns the JSON metadata into a ZarrStore, checking each level's path,
 * sample type and shape, and the reading functions build on that description. readZarrBox splits a
 * box into the chunks it crosses; several threads load and decode them, or fill in the missing
 * ones, and copy each to its own part of the result. What breaks the format or its limits is
 * refused with a ZarrError that names the file.
 */
#include "zarr/zarr_store.h"

#include "files/regular_file.h"

#include <blosc.h>
#include <nlohmann/json.hpp>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The reason follows the quoted name directly, so it starts with a verb and ends with a full stop.
// Since this never returns, code after a failed check can rely on the condition without an else.
[[noreturn]] void refuse(const std::string& name, const std::string& why)
{
    throw ZarrError("'" + name + "' " + why);
}

Json parsed(const std::string& text, const std::string& name)
{
    // The last argument turns the parser's exceptions off: a syntax error gives a discarded value
    // instead, which leaves here as a ZarrError like the other refusals.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        refuse(name, "is not valid JSON.");
    if (!json.is_object())
        refuse(name, "does not hold a JSON object.");
    return json;
}

// The result refers into object, so object has to outlive it; callers keep the parsed document in
// a local for that.
const Json& member(const Json& object, const char* key, const std::string& name)
{
    const auto found = object.find(key);
    if (found == object.end())
        refuse(name, std::string("has no \"") + key + "\".");
    return *found;
}

int64_t positiveInteger(const Json& value, const char* what, const std::string& name)
{
    // A number written as 2.0 is refused too, because JSON parsing makes it a floating-point
    // value.
    if (!value.is_number_integer())
        refuse(name, std::string("gives a ") + what + " that is not a whole number.");
    const int64_t n = value.get<int64_t>();
    // An unsigned value too large for int64_t turns negative in the conversion above, so the lower
    // bound catches it as well.
    if (n < 1 || n > zarrMaxAxis)
        refuse(name,
            std::string("gives a ") + what + " of " + std::to_string(n) + ", outside 1 to " +
                std::to_string(zarrMaxAxis) + ".");
    return n;
}

// Keeps the order of the file, slowest axis first; readAxes turns it round. Three axes are z, y,
// x, and up to two more may stand before them.
std::vector<int64_t> axisList(const Json& object, const char* key, const std::string& name)
{
    const Json& list = member(object, key, name);
    if (!list.is_array() || list.size() < 3 || list.size() > 5)
        refuse(name, std::string("\"") + key + "\" is not a list of 3 to 5 axes.");
    std::vector<int64_t> sizes;
    for (const Json& n : list)
        sizes.push_back(positiveInteger(n, key == std::string("shape") ? "shape" : "chunk size", name));
    return sizes;
}

// One row of the table that reading a dtype, writing one and the sample size all share.
struct TypeName {
    const char* code;   // of the "dtype", after its byte order
    ZarrType type;
    size_t bytes;
};
const TypeName typeNames[] = {{"u1", ZarrType::UInt8, 1}, {"u2", ZarrType::UInt16, 2},
    {"i2", ZarrType::Int16, 2}, {"f4", ZarrType::Float32, 4}};

const TypeName& typeNameOf(ZarrType type)
{
    for (const TypeName& entry : typeNames)
        if (entry.type == type)
            return entry;
    // Reached only by a type without a row in the table. A new ZarrType therefore needs a row, or
    // it would be handled as uint8.
    return typeNames[0];
}

void readType(const Json& dtype, ZarrArray& array, const std::string& name)
{
    // The exact length of 3 keeps text[0] and the two characters compared below inside the string.
    if (!dtype.is_string() || dtype.get<std::string>().size() != 3)
        refuse(name, "has a \"dtype\" that is not one of uint8, uint16, int16 or float32.");
    const std::string text = dtype.get<std::string>();
    const char order = text[0];
    for (const TypeName& entry : typeNames)
        if (text.compare(1, 2, entry.code) == 0 && (order == '<' || order == '>' || order == '|')) {
            array.type = entry.type;
            // A single byte has no order, so ">u1" leaves bigEndian false, while ">i2" sets it and
            // makes decodeZarrChunk swap each pair of bytes.
            array.bigEndian = order == '>' && zarrTypeBytes(entry.type) > 1;
            return;
        }
    refuse(name, "has the sample type \"" + text + "\": only uint8, uint16, int16 and float32 are read.");
}

void readCodec(const Json& compressor, ZarrArray& array, const std::string& name)
{
    if (compressor.is_null()) {
        array.codec = ZarrCodec::Raw;
        return;
    }
    if (!compressor.is_object() || !compressor.contains("id") || !compressor["id"].is_string())
        refuse(name, "has a \"compressor\" without an \"id\".");
    const std::string id = compressor["id"].get<std::string>();
    // Both names lead to one codec because inflateZlib recognises either header by itself.
    if (id == "zlib" || id == "gzip")
        array.codec = ZarrCodec::Zlib;
    else if (id == "zstd")
        array.codec = ZarrCodec::Zstd;
    else if (id == "blosc")
        array.codec = ZarrCodec::Blosc;
    else
        refuse(name, "has the compressor \"" + id + "\": only zlib, gzip, zstd and blosc are read.");
    const auto level = compressor.find(id == "blosc" ? "clevel" : "level");
    // Clamped while still 64 bits wide, so the cast to int cannot overflow. A level that is absent
    // or not a whole number leaves the array's default in place.
    if (level != compressor.end() && level->is_number_integer())
        array.codecLevel = int(std::clamp<int64_t>(level->get<int64_t>(), -100, 100));
}

// Needs array.type to be set already: the three strings for non-finite values are accepted for
// float32 alone. A null fill value counts as 0.
void readFillValue(const Json& fill, ZarrArray& array, const std::string& name)
{
    if (fill.is_null())
        array.fillValue = 0.0;
    else if (fill.is_number())
        array.fillValue = fill.get<double>();
    else if (fill.is_string() && array.type == ZarrType::Float32 &&
        (fill == "NaN" || fill == "Infinity" || fill == "-Infinity"))
        array.fillValue = fill == "NaN" ? std::numeric_limits<double>::quiet_NaN()
            : fill == "Infinity"        ? std::numeric_limits<double>::infinity()
                                        : -std::numeric_limits<double>::infinity();
    else
        refuse(name, "has a \"fill_value\" that is not a number.");
}

// The last three axes are z, y, x; those before must be of length 1.
void readAxes(const Json& json, ZarrArray& array, const std::string& name)
{
    const std::vector<int64_t> shape = axisList(json, "shape", name);
    const std::vector<int64_t> chunks = axisList(json, "chunks", name);
    if (chunks.size() != shape.size())
        refuse(name,
            "gives " + std::to_string(chunks.size()) + " chunk sizes for " + std::to_string(shape.size()) +
                " axes.");
    array.leadingAxes = int(shape.size()) - 3;
    for (int a = 0; a < array.leadingAxes; ++a)
        if (shape[size_t(a)] != 1)
            refuse(name,
                "has " + std::to_string(shape[size_t(a)]) + " time points or channels: only one is read.");
    for (int axis = 0; axis < 3; ++axis) {
        // The file lists x last. A shape of [1, 1, 40, 512, 600] has two leading axes and becomes
        // x = 600, y = 512, z = 40.
        array.shape[size_t(axis)] = shape[shape.size() - 1 - size_t(axis)];
        array.chunks[size_t(axis)] = chunks[shape.size() - 1 - size_t(axis)];
    }
    // Multiplied as doubles, so that a huge product compares as huge instead of wrapping round to
    // a small integer.
    const double chunkBytes = double(array.chunks[0]) * double(array.chunks[1]) * double(array.chunks[2]) *
        double(zarrTypeBytes(array.type));
    if (chunkBytes > double(zarrMaxChunkBytes))
        refuse(name,
            "has chunks of " + std::to_string(int64_t(chunkBytes)) + " bytes, more than " +
                std::to_string(zarrMaxChunkBytes) + ".");
}

}   // namespace

size_t zarrTypeBytes(ZarrType type) { return typeNameOf(type).bytes; }

// Names the type in little-endian form, "<i2" for Int16, and with "|" where a single byte has no
// order, "|u1" for UInt8.
std::string zarrDtype(ZarrType type)
{
    return (zarrTypeBytes(type) == 1 ? "|" : "<") + std::string(typeNameOf(type).code);
}

ZarrArray parseZarrArray(const std::string& text, const std::string& name)
{
    const Json json = parsed(text, name);
    const Json& format = member(json, "zarr_format", name);
    if (format != 2)
        refuse(name, "is not of Zarr format 2.");
    ZarrArray array;
    // The type comes first because readAxes needs its size for the chunk limit and readFillValue
    // needs it to judge strings.
    readType(member(json, "dtype", name), array, name);
    readAxes(json, array, name);
    // The compressor and the fill value may be null but not absent: member refuses a missing key.
    readCodec(member(json, "compressor", name), array, name);
    readFillValue(member(json, "fill_value", name), array, name);
    if (member(json, "order", name) != "C")
        refuse(name, "keeps its samples in an order other than C.");
    const auto filters = json.find("filters");
    if (filters != json.end() && !filters->is_null() && !(filters->is_array() && filters->empty()))
        refuse(name, "has filters: only arrays without filters are read.");
    const auto separator = json.find("dimension_separator");
    if (separator != json.end() && !separator->is_null()) {
        if (*separator != "." && *separator != "/")
            refuse(name, "has a \"dimension_separator\" other than \".\" and \"/\".");
        // The check above leaves only one-character strings, so the first character is the whole
        // separator. Without the key the array keeps its default.
        array.separator = separator->get<std::string>()[0];
    }
    return array;
}

std::string zarrChunkKey(const ZarrArray& array, int64_t x, int64_t y, int64_t z)
{
    std::string key;
    for (int a = 0; a < array.leadingAxes; ++a)
        key += std::string("0") + array.separator;
    return key + std::to_string(z) + array.separator + std::to_string(y) + array.separator +
        std::to_string(x);
}

namespace {

// Expects out to have the chunk's size already and either fills it completely or throws.
void inflateZlib(const std::string& stored, std::vector<char>& out, const std::string& name)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK)   // zlib or gzip header, told apart by zlib
        refuse(name, "cannot be inflated (zlib).");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
    stream.avail_in = uInt(std::min<size_t>(stored.size(), std::numeric_limits<uInt>::max()));
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    int status = inflate(&stream, Z_FINISH);
    const size_t produced = out.size() - stream.avail_out;
    // With Z_FINISH, Z_BUF_ERROR can mean that the input or the output ran out; a full output
    // buffer tells the two apart. The data may still end exactly here with only the stream's
    // trailer left to read, so fullness alone is no reason to refuse.
    if (status == Z_BUF_ERROR && stream.avail_out == 0) {
        // Full: one more byte says whether the stream goes on past the chunk's size.
        char extra = 0;
        stream.next_out = reinterpret_cast<Bytef*>(&extra);
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        // Released before any refuse below, since the exception would skip it and leak zlib's
        // state.
        inflateEnd(&stream);
        if (stream.avail_out == 0)
            refuse(name, "inflates past the chunk's " + std::to_string(out.size()) + " bytes.");
        if (status == Z_STREAM_END)
            return;
        refuse(name, "is not a valid zlib stream.");
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        refuse(name, status == Z_BUF_ERROR ? "is cut short." : "is not a valid zlib stream.");
    // A stream can end properly and still be too short, which would leave the rest of out without
    // samples.
    if (produced != out.size())
        refuse(name,
            "holds " + std::to_string(produced) + " bytes, fewer than the chunk's " +
                std::to_string(out.size()) + ".");
}

void decompressZstd(const std::string& stored, std::vector<char>& out, const std::string& name)
{
    const unsigned long long declared = ZSTD_getFrameContentSize(stored.data(), stored.size());
    if (declared == ZSTD_CONTENTSIZE_ERROR)
        refuse(name, "is not a zstd frame.");
    // A frame need not state its size. An unknown one goes on to the decompression, which is
    // bounded by the size of out.
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared > out.size())
        refuse(name, "inflates past the chunk's " + std::to_string(out.size()) + " bytes.");
    const size_t produced = ZSTD_decompress(out.data(), out.size(), stored.data(), stored.size());
    if (ZSTD_isError(produced)) {
        // The declared size is that of the first frame, while ZSTD_decompress also reads frames
        // appended to it. Data that is too long can thus show up only here, and gets the same
        // message as above.
        if (ZSTD_getErrorCode(produced) == ZSTD_error_dstSize_tooSmall)
            refuse(name, "inflates past the chunk's " + std::to_string(out.size()) + " bytes.");
        refuse(name, std::string("cannot be decompressed (zstd: ") + ZSTD_getErrorName(produced) + ").");
    }
    if (produced != out.size())
        refuse(name,
            "holds " + std::to_string(produced) + " bytes, fewer than the chunk's " +
                std::to_string(out.size()) + ".");
}

void decompressBlosc(const std::string& stored, std::vector<char>& out, const std::string& name)
{
    size_t declared = 0;
    // The header is validated before the size it declares is used, and that size must match the
    // chunk exactly before anything is decompressed.
    if (stored.size() < BLOSC_MIN_HEADER_LENGTH ||
        blosc_cbuffer_validate(stored.data(), stored.size(), &declared) != 0)
        refuse(name, "is not a valid blosc buffer.");
    if (declared > out.size())
        refuse(name, "inflates past the chunk's " + std::to_string(out.size()) + " bytes.");
    if (declared < out.size())
        refuse(name,
            "holds " + std::to_string(declared) + " bytes, fewer than the chunk's " +
                std::to_string(out.size()) + ".");
    // The _ctx call keeps its state to itself, so several chunk threads can run it at once. It
    // gets one thread of its own because the chunks are already spread over threads.
    const int produced = blosc_decompress_ctx(stored.data(), out.data(), out.size(), 1);
    if (produced < 0 || size_t(produced) != out.size())
        refuse(name, "cannot be decompressed (blosc).");
}

// Reverses each sample in place: with 2 bytes, 12 34 becomes 34 12. Both sizes come from the same
// array, so the samples fill the buffer without a remainder.
void swapBytes(std::vector<char>& samples, size_t bytes)
{
    for (size_t i = 0; i + bytes <= samples.size(); i += bytes)
        std::reverse(samples.begin() + std::ptrdiff_t(i), samples.begin() + std::ptrdiff_t(i + bytes));
}

}   // namespace

void decodeZarrChunk(
    const ZarrArray& array, const std::string& stored, std::vector<char>& out, const std::string& name)
{
    // Sized before decoding because the decoders take out.size() as the exact number of bytes to
    // expect. A buffer reused for chunks of one array keeps its size.
    out.resize(array.chunkBytes());
    switch (array.codec) {
    case ZarrCodec::Raw:
        if (stored.size() != out.size())
            refuse(name,
                "holds " + std::to_string(stored.size()) + " bytes, not the chunk's " +
                    std::to_string(out.size()) + ".");
        std::memcpy(out.data(), stored.data(), out.size());
        break;
    case ZarrCodec::Zlib:
        inflateZlib(stored, out, name);
        break;
    case ZarrCodec::Zstd:
        decompressZstd(stored, out, name);
        break;
    case ZarrCodec::Blosc:
        decompressBlosc(stored, out, name);
        break;
    }
    // Comes after the codec, which works on the bytes in the order they were written.
    if (array.bigEndian)
        swapBytes(out, zarrTypeBytes(array.type));
}

namespace {

// A path inside the store: relative, without "." or ".." components.
bool staysInside(const std::string& path)
{
    // This looks at the text alone; links on disk are resolved later by resolvesInside. A zero
    // byte is refused because system calls would end the path there.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return false;
    for (const fs::path& part : fs::path(path))
        if (part == "." || part == ".." || part.empty())
            return false;
    return true;
}

std::array<double, 3> scaleOf(const Json& dataset, const std::string& name)
{
    std::array<double, 3> scale{1.0, 1.0, 1.0};
    const auto transforms = dataset.find("coordinateTransformations");
    if (transforms == dataset.end())
        return scale;
    if (!transforms->is_array())
        refuse(name, "has \"coordinateTransformations\" that are not a list.");
    for (const Json& transform : *transforms) {
        // Other kinds of transformation are skipped. If several scales are listed, the last one
        // stands.
        if (!transform.is_object() || transform.value("type", Json()) != "scale")
            continue;
        const Json factors = transform.value("scale", Json());
        if (!factors.is_array() || factors.size() < 3)
            refuse(name, "has a \"scale\" that is not a list of at least 3 numbers.");
        for (size_t axis = 0; axis < 3; ++axis) {
            // Counted from the end, as the file lists x last: [1, 1, 2.0, 0.5, 0.5] gives x = 0.5,
            // y = 0.5, z = 2.0.
            const Json& factor = factors[factors.size() - 1 - axis];
            if (!factor.is_number() || !(factor.get<double>() > 0.0) || !std::isfinite(factor.get<double>()))
                refuse(name, "has a \"scale\" that is not a list of positive numbers.");
            scale[axis] = factor.get<double>();
        }
    }
    return scale;
}

// These attributes are optional, so a missing or malformed one is passed over rather than refused.
// A value of the wrong type simply compares unequal and leaves its flag false.
void readOwnAttributes(const Json& json, ZarrStore& store)
{
    const auto own = json.find("kestrane");
    if (own == json.end() || !own->is_object())
        return;
    store.twelveBitSamples = own->value("samples", Json()) == "12-bit";
    store.axesKnown = own->value("axesKnown", Json()) == true;
    const Json window = own->value("window", Json());
    // A window needs low below high; otherwise windowGiven is not set here and both limits keep
    // their defaults.
    if (window.is_array() && window.size() == 2 && window[0].is_number() && window[1].is_number() &&
        window[0].get<double>() < window[1].get<double>()) {
        store.windowGiven = true;
        store.windowLow = window[0].get<double>();
        store.windowHigh = window[1].get<double>();
    }
}

}   // namespace

ZarrStore parseZarrMultiscales(const std::string& text, const std::string& name)
{
    const Json json = parsed(text, name);
    const Json& multiscales = member(json, "multiscales", name);
    // Only the first multiscale image is read. Its datasets keep the order of the file, and
    // checkLevels takes the first as the finest.
    if (!multiscales.is_array() || multiscales.empty() || !multiscales[0].is_object())
        refuse(name, "has no multiscale image in \"multiscales\".");
    const Json& datasets = member(multiscales[0], "datasets", name);
    if (!datasets.is_array() || datasets.empty())
        refuse(name, "names no \"datasets\".");
    if (datasets.size() > zarrMaxLevels)
        refuse(name,
            "names " + std::to_string(datasets.size()) + " levels, more than " +
                std::to_string(zarrMaxLevels) + ".");
    ZarrStore store;
    for (const Json& dataset : datasets) {
        if (!dataset.is_object() || !dataset.contains("path") || !dataset["path"].is_string())
            refuse(name, "names a dataset without a \"path\".");
        // Only the path and the scale are known at this point; openZarrStore reads the level's
        // array from its own .zarray.
        ZarrLevel level;
        level.path = dataset["path"].get<std::string>();
        if (!staysInside(level.path))
            refuse(name, "names the dataset \"" + level.path + "\", which leaves the store.");
        level.scale = scaleOf(dataset, name);
        store.levels.push_back(level);
    }
    readOwnAttributes(json, store);
    return store;
}

namespace {

// Asks whether anything exists at the path; a path that cannot be examined counts as absent.
bool isFile(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

std::string metadataText(const fs::path& path)
{
    std::string content, reason;
    if (!readRegularFile(path.string(), zarrMaxMetadataBytes, content, reason))
        throw ZarrError(reason + ".");
    return content;
}

// Whether target, once its links are resolved, lies inside root.
bool resolvesInside(const fs::path& root, const fs::path& target)
{
    std::error_code error;
    const fs::path base = fs::weakly_canonical(root, error);
    const fs::path resolved = fs::weakly_canonical(target, error);
    if (error)
        return false;
    const std::string b = base.string(), r = resolved.string();
    // The character after the shared beginning decides: for the root /data/a.zarr, /data/a.zarr/0
    // is inside, while /data/a.zarr2/0 starts the same and is not.
    return r.compare(0, b.size(), b) == 0 && (r.size() == b.size() || r[b.size()] == '/');
}

void checkLevels(const ZarrStore& store)
{
    const ZarrArray& finest = store.levels.front().array;
    for (const ZarrLevel& level : store.levels) {
        const std::string name = (fs::path(store.root) / level.path / ".zarray").string();
        if (level.array.type != finest.type)
            refuse(name, "has another sample type than the finest level.");
        // Equal sizes pass, so a level may keep an axis unhalved.
        for (int axis = 0; axis < 3; ++axis)
            if (level.array.shape[size_t(axis)] > finest.shape[size_t(axis)])
                refuse(name, "is larger than the finest level.");
    }
}

}   // namespace

bool looksLikeZarrStore(const std::string& path)
{
    const fs::path p(path);
    std::string extension = p.extension().string();
    // A trailing slash leaves the file name empty, so for "scan.zarr/" the extension is taken from
    // the parent path, "scan.zarr".
    if (extension.empty() && p.has_parent_path() && !p.has_filename())
        extension = p.parent_path().extension().string();
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return std::tolower(c); });
    // The extension alone is enough, whether or not the path exists; other names are judged by
    // what the folder holds.
    if (extension == ".zarr")
        return true;
    return holdsZarrMetadata(path);
}

bool holdsZarrMetadata(const std::string& folder)
{
    const fs::path p(folder);
    std::error_code error;
    if (!fs::is_directory(p, error))
        return false;
    // Any one of the three is enough here, though openZarrStore needs .zattrs or .zarray and
    // refuses a folder with .zgroup alone.
    return isFile(p / ".zattrs") || isFile(p / ".zarray") || isFile(p / ".zgroup");
}

ZarrStore openZarrStore(const std::string& root)
{
    const fs::path base(root);
    std::error_code error;
    if (!fs::is_directory(base, error))
        refuse(root, "is not a folder: a Zarr store is one.");
    ZarrStore store;
    // An array directly in the root takes precedence over .zattrs and becomes a store of one
    // level, whose empty path stands for the root itself.
    if (isFile(base / ".zarray")) {
        store.levels.resize(1);
        store.levels[0].path = "";
    } else {
        const fs::path attributes = base / ".zattrs";
        if (!isFile(attributes))
            refuse(root, "holds neither \".zattrs\" nor \".zarray\".");
        store = parseZarrMultiscales(metadataText(attributes), attributes.string());
    }
    // Set after the parsing, which returns a new store, and before checkLevels, which builds its
    // messages from it.
    store.root = root;
    for (ZarrLevel& level : store.levels) {
        const fs::path folder = level.path.empty() ? base : base / level.path;
        // Done before anything in the folder is read: the path's text was checked while parsing,
        // but a folder of the store may itself be a link to somewhere else.
        if (!resolvesInside(base, folder))
            refuse(folder.string(), "leaves the store.");
        const fs::path file = folder / ".zarray";
        level.array = parseZarrArray(metadataText(file), file.string());
    }
    checkLevels(store);
    return store;
}

namespace {

// The stored bytes of a chunk; false when it is missing (it is the fill value then).
bool storedChunk(const fs::path& file, std::string& bytes)
{
    // lstat describes the entry itself rather than what it points to, so that a link can be
    // recognised below.
    struct stat info;
    if (::lstat(file.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return false;
    if (S_ISLNK(info.st_mode))   // it could lead anywhere: a store's chunks are its own files
        refuse(file.string(), "is a link: chunks are read only as files of the store.");
    std::string reason;
    // The limit lies a little above the largest chunk because data that does not compress grows
    // slightly when packed.
    if (!readRegularFile(file.string(), zarrMaxChunkBytes + 4096, bytes, reason))
        throw ZarrError(reason + ".");
    return true;
}

template <class T> void fillWith(char* out, size_t count, double value)
{
    T typed;
    // Converting a double outside the type's range to an integer is undefined, so it is clamped
    // first: for uint8, 300 becomes 255 and -5 becomes 0. NaN and the infinities become 0.
    if constexpr (std::is_integral_v<T>)
        typed = std::isfinite(value)
            ? T(std::clamp<double>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()))
            : T(0);
    else
        typed = T(value);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(out + i * sizeof(T), &typed, sizeof(T));
}

void fillChunk(const ZarrArray& array, std::vector<char>& out)
{
    // Gives the buffer the size a decoded chunk has, so that placeChunk can treat both alike.
    out.resize(array.chunkBytes());
    switch (array.type) {
    case ZarrType::UInt8:
        return fillWith<uint8_t>(out.data(), array.chunkVoxels(), array.fillValue);
    case ZarrType::UInt16:
        return fillWith<uint16_t>(out.data(), array.chunkVoxels(), array.fillValue);
    case ZarrType::Int16:
        return fillWith<int16_t>(out.data(), array.chunkVoxels(), array.fillValue);
    case ZarrType::Float32:
        // Float32 leaves the switch and is filled by the call after it.
        break;
    }
    fillWith<float>(out.data(), array.chunkVoxels(), array.fillValue);
}

// A box of voxels of a level: its first voxel and its extent along x, y, z.
struct Box {
    // The box ends before first + extent. forEachChunkOf relies on extents of at least 1, which
    // readZarrBox checks beforehand.
    std::array<int64_t, 3> first{}, extent{};
};

// The part of a decoded chunk inside the box, copied row by row into the box's samples.
void placeChunk(const ZarrArray& array, const std::array<int64_t, 3>& index, const std::vector<char>& chunk,
    const Box& box, char* out)
{
    const size_t bytes = zarrTypeBytes(array.type);
    std::array<int64_t, 3> from{}, to{};   // the chunk's part inside the box, in level voxels
    for (size_t axis = 0; axis < 3; ++axis) {
        // For chunk 1 of size 64 on an axis of 100 voxels and a box of 40 from voxel 50, from is
        // max(64, 50) = 64 and to is min(128, 100, 90) = 90. Those 26 voxels start at 0 in the
        // chunk and at 14 in the box.
        from[axis] = std::max(index[axis] * array.chunks[axis], box.first[axis]);
        to[axis] = std::min(
            {(index[axis] + 1) * array.chunks[axis], array.shape[axis], box.first[axis] + box.extent[axis]});
    }
    const int64_t c0 = index[0] * array.chunks[0], c1 = index[1] * array.chunks[1],
                  c2 = index[2] * array.chunks[2];
    for (int64_t z = from[2]; z < to[2]; ++z)
        for (int64_t y = from[1]; y < to[1]; ++y) {
            // The strides are the chunk's full sizes even at the level's edge, where a chunk is
            // still stored whole and only its part inside the level is copied.
            const size_t source =
                (size_t(z - c2) * size_t(array.chunks[1]) + size_t(y - c1)) * size_t(array.chunks[0]) +
                size_t(from[0] - c0);
            const size_t target =
                (size_t(z - box.first[2]) * size_t(box.extent[1]) + size_t(y - box.first[1])) *
                    size_t(box.extent[0]) +
                size_t(from[0] - box.first[0]);
            // The voxels of a row lie side by side in both buffers, so one copy moves the row.
            // Different chunks cover different voxels, so threads can write to out together
            // without a lock.
            std::memcpy(out + target * bytes, chunk.data() + source * bytes, size_t(to[0] - from[0]) * bytes);
        }
}

// What a thread keeps while it reads chunks: the stored bytes and the decoded chunk.
struct ChunkBuffers {
    // Both are reused from chunk to chunk, which saves allocating them anew each time.
    std::string stored;
    std::vector<char> chunk;
};

// Threads enough for the machine, few enough that their buffers (about two chunks each) stay
// within a gigabyte.
unsigned chunkThreads(const ZarrArray& array)
{
    // Chunks of 128 MiB allow 1024 / 256 = 4 threads. Chunks beyond 512 MiB give 0 here, and an
    // unknown core count is reported as 0 too; the clamp raises either to 1.
    const size_t byMemory = (size_t(1) << 30) / std::max<size_t>(1, 2 * array.chunkBytes());
    return unsigned(
        std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), byMemory), 1, 16));
}

// Calls work(chunk index, buffers) for every chunk the box crosses, on several threads; the
// first failure ends the others' work and is thrown again here as a ZarrError.
void forEachChunkOf(const ZarrArray& array, const Box& box,
    const std::function<void(const std::array<int64_t, 3>&, ChunkBuffers&)>& work)
{
    std::array<int64_t, 3> firstChunk{}, counts{};
    for (size_t axis = 0; axis < 3; ++axis) {
        firstChunk[axis] = box.first[axis] / array.chunks[axis];
        // Subtracting 1 gives the box's last voxel, so a box that ends on a chunk border does not
        // count the next chunk. With chunks of 64, 40 voxels from 50 end at 89, which makes chunks
        // 0 and 1.
        counts[axis] = (box.first[axis] + box.extent[axis] - 1) / array.chunks[axis] - firstChunk[axis] + 1;
    }
    const int64_t total = counts[0] * counts[1] * counts[2];
    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    std::string failure;
    std::mutex failureLock;
    auto fail = [&](const std::string& why) {
        std::lock_guard<std::mutex> hold(failureLock);
        // Only the first failure finds the flag unset and stores its text; later ones are dropped.
        if (!failed.exchange(true))
            failure = why;
    };
    auto worker = [&] {
        // An exception that left a thread's function would end the program, so these are turned
        // into text here and thrown again by the calling thread.
        try {
            ChunkBuffers buffers;
            // The atomic counter hands each chunk to exactly one thread. The failure flag is
            // looked at between chunks, so one already begun is still finished.
            for (int64_t i = next++; i < total && !failed; i = next++) {
                // Unfolds the running number with x fastest: for counts of 2, 3 and 1, i = 3 gives
                // the offsets x = 1, y = 1, z = 0.
                const std::array<int64_t, 3> index{firstChunk[0] + i % counts[0],
                    firstChunk[1] + (i / counts[0]) % counts[1], firstChunk[2] + i / (counts[0] * counts[1])};
                work(index, buffers);
            }
        } catch (const ZarrError& error) {
            fail(error.what());
        } catch (const std::bad_alloc&) {
            fail("Not enough memory for chunks of " + std::to_string(array.chunkBytes()) + " bytes.");
        }
    };
    const unsigned threads = chunkThreads(array);
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread works as well. With 8 threads allowed and 3 chunks,
    // two are started.
    for (unsigned t = 1; t < threads && int64_t(t) < total; ++t) {
        try {
            workers.emplace_back(worker);
        } catch (const std::system_error&) {
            break;   // no more threads to be had: fewer only make it slower
        }
    }
    worker();
    // Joined before the failure is thrown: the workers use this function's locals by reference,
    // and destroying a thread that was not joined would end the program.
    for (std::thread& w : workers)
        w.join();
    if (failed)
        throw ZarrError(failure);
}

}   // namespace

std::vector<char> readZarrBox(const ZarrStore& store, size_t levelIndex, const std::array<int64_t, 3>& first,
    const std::array<int64_t, 3>& extent, ZarrReadCount* counted)
{
    // A level index that does not exist throws std::out_of_range, not a ZarrError.
    const ZarrLevel& level = store.levels.at(levelIndex);
    const ZarrArray& array = level.array;
    // The chunk arithmetic and the copying further down rely on this check and do not repeat it.
    for (size_t axis = 0; axis < 3; ++axis)
        if (first[axis] < 0 || extent[axis] < 1 || first[axis] + extent[axis] > array.shape[axis])
            throw ZarrError("A box outside level " + std::to_string(levelIndex) + " of '" + store.root +
                "' was asked for.");
    const Box box{first, extent};
    const fs::path folder = level.path.empty() ? fs::path(store.root) : fs::path(store.root) / level.path;
    std::vector<char> samples(
        size_t(extent[0]) * size_t(extent[1]) * size_t(extent[2]) * zarrTypeBytes(array.type));
    // Atomic because the chunk threads add to them at the same time.
    std::atomic<std::uint64_t> chunksRead{0}, bytesRead{0};
    forEachChunkOf(array, box, [&](const std::array<int64_t, 3>& index, ChunkBuffers& buffers) {
        const fs::path file = folder / zarrChunkKey(array, index[0], index[1], index[2]);
        if (storedChunk(file, buffers.stored)) {
            ++chunksRead;
            bytesRead += buffers.stored.size();
            decodeZarrChunk(array, buffers.stored, buffers.chunk, file.string());
        } else {
            fillChunk(array, buffers.chunk);
        }
        placeChunk(array, index, buffers.chunk, box, samples.data());
    });
    // Added to what the caller already has, so one counter can run over several reads. Missing
    // chunks are not counted, and a read that throws adds nothing.
    if (counted != nullptr) {
        counted->chunks += chunksRead;
        counted->bytes += bytesRead;
    }
    return samples;
}

// Looks for chunk files without opening them and stops at the first one found; false means that
// none was found for the box. The box is taken as given, so it should lie inside the level with
// extents of at least 1.
bool zarrBoxStored(const ZarrStore& store, size_t levelIndex, const std::array<int64_t, 3>& first,
    const std::array<int64_t, 3>& extent)
{
    const ZarrLevel& level = store.levels.at(levelIndex);
    const ZarrArray& array = level.array;
    const fs::path folder = level.path.empty() ? fs::path(store.root) : fs::path(store.root) / level.path;
    std::array<int64_t, 3> low{}, high{};
    for (size_t axis = 0; axis < 3; ++axis) {
        low[axis] = first[axis] / array.chunks[axis];
        high[axis] = (first[axis] + extent[axis] - 1) / array.chunks[axis];
    }
    struct stat info;
    for (int64_t z = low[2]; z <= high[2]; ++z)
        for (int64_t y = low[1]; y <= high[1]; ++y)
            for (int64_t x = low[0]; x <= high[0]; ++x)
                if (::lstat((folder / zarrChunkKey(array, x, y, z)).c_str(), &info) == 0)
                    return true;
    return false;
}

std::vector<char> readZarrLevel(const ZarrStore& store, size_t level)
{
    // The shape is already in x, y, z order, so it serves directly as the extent. The whole level
    // is held in memory at once.
    return readZarrBox(store, level, {0, 0, 0}, store.levels.at(level).array.shape);
}
