// Stores written by python3-zarr (make_fixture_stores.py): every level of every one read as
// numpy reads it, to the byte; and stores that lie, refused by name.
#include "tests/support/temp_folder.h"
#include "zarr/zarr_store.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, so a missing ".raw" shows up as a mismatch in the caller, not as an error here.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the parent folders first, so a store can be written file by file in any order. An existing
// file is replaced, which is how the bad stores below swap good metadata for bad.
void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The fixtures, made once for all the tests of this file.
const fs::path& fixtureFolder()
{
    // Declared before made, whose initialiser writes into this folder. Both are static, so the
    // script runs once, at the first call.
    static TempFolder folder("zarr_fixtures");
    static const bool made = [] {
        const std::string command = "/usr/bin/python3 '" KESTRANE_SOURCE_DIR
                                    "/tests/zarr/make_fixture_stores.py' '" +
            folder.path().string() + "'";
        return std::system(command.c_str()) == 0;
    }();
    // Checked on every call, not just the first, so each test that needs the fixtures reports a
    // failed script. An ASSERT would not compile here, as it returns nothing from a function that
    // must return a path.
    EXPECT_TRUE(made) << "python3-zarr could not write the fixture stores";
    return folder.path();
}

// What a fixture must read back as. The name is the stem of both the store, name.zarr, and numpy's
// bytes of each level, name.0.raw, name.1.raw and on; the shape is level 0's.
struct FixtureCase {
    const char* name;
    size_t levels;
    ZarrType type;
    std::array<int64_t, 3> shape;   // x, y, z
};

const FixtureCase fixtureCases[] = {
    {"uint8_zlib", 2, ZarrType::UInt8, {9, 11, 13}},
    {"uint16_blosc", 3, ZarrType::UInt16, {35, 33, 40}},
    {"int16_zstd_missing", 1, ZarrType::Int16, {17, 18, 20}},
    {"float32_raw_bigendian", 2, ZarrType::Float32, {14, 10, 12}},
    {"uint16_gzip_5d", 2, ZarrType::UInt16, {30, 17, 9}},
    {"uint16_blosc_zstd_bitshuffle", 2, ZarrType::UInt16, {27, 26, 25}},
    {"plain_array", 1, ZarrType::UInt16, {8, 7, 6}},
};

}   // namespace

TEST(ZarrRead, EveryLevelOfPythonStoresEqualsNumpy)
{
    for (const FixtureCase& c : fixtureCases) {
        SCOPED_TRACE(c.name);
        const ZarrStore store = openZarrStore((fixtureFolder() / (std::string(c.name) + ".zarr")).string());
        // Fatal, as the loop below asks for c.levels levels and must not index past those the
        // store has.
        ASSERT_EQ(store.levels.size(), c.levels);
        EXPECT_EQ(store.levels[0].array.type, c.type);
        EXPECT_EQ(store.levels[0].array.shape, c.shape);
        for (size_t level = 0; level < c.levels; ++level) {
            const std::vector<char> samples = readZarrLevel(store, level);
            const std::string expected =
                fileText(fixtureFolder() / (std::string(c.name) + "." + std::to_string(level) + ".raw"));
            // The sizes must agree before std::equal runs: it takes its length from samples alone
            // and would read past a shorter expected.
            ASSERT_EQ(samples.size(), expected.size()) << "level " << level;
            EXPECT_TRUE(std::equal(samples.begin(), samples.end(), expected.begin())) << "level " << level;
        }
    }
}

// Boxes of level 0 (a slice along each axis, a corner, an inner block across chunks) as the
// same voxels of numpy's level.
TEST(ZarrRead, BoxesAreThoseVoxelsOfTheLevel)
{
    for (const FixtureCase& c : fixtureCases) {
        SCOPED_TRACE(c.name);
        const ZarrStore store = openZarrStore((fixtureFolder() / (std::string(c.name) + ".zarr")).string());
        const std::string level = fileText(fixtureFolder() / (std::string(c.name) + ".0.raw"));
        const size_t bytes = zarrTypeBytes(c.type);
        const std::array<int64_t, 3> n = c.shape;
        // Pairs of first voxel and extent, x first. For the 9 x 11 x 13 fixture the last box
        // starts at (1, 2, 3) and holds 7 x 7 x 8 voxels. A fixture needs at least 3 x 5 x 6
        // voxels for that box not to be empty; plain_array, 6 deep, gives it a single slice.
        const std::array<int64_t, 3> boxes[][2] = {{{n[0] / 2, 0, 0}, {2, n[1], n[2]}},
            {{0, n[1] - 2, 0}, {n[0], 2, n[2]}}, {{0, 0, 1}, {n[0], n[1], 2}},
            {{n[0] - 1, n[1] - 1, n[2] - 1}, {1, 1, 1}}, {{1, 2, 3}, {n[0] - 2, n[1] - 4, n[2] - 5}}};
        for (const auto& [first, extent] : boxes) {
            const std::vector<char> box = readZarrBox(store, 0, first, extent);
            std::string expected;
            // The box is cut out of the level a row at a time, x running fastest. For plain_array,
            // 8 x 7 x 6 of 2 bytes, the corner voxel (7, 6, 5) is sample (5 * 7 + 6) * 8 + 7 =
            // 335, at byte 670: the last of the 672.
            for (int64_t z = first[2]; z < first[2] + extent[2]; ++z)
                for (int64_t y = first[1]; y < first[1] + extent[1]; ++y)
                    expected += level.substr(
                        size_t((z * n[1] + y) * n[0] + first[0]) * bytes, size_t(extent[0]) * bytes);
            EXPECT_EQ(std::string(box.begin(), box.end()), expected)
                << first[0] << " " << first[1] << " " << first[2];
        }
    }
}

TEST(ZarrRead, ScalesGiveTheSpacingOfEachLevelAlongXYZ)
{
    const ZarrStore store = openZarrStore((fixtureFolder() / "uint16_blosc.zarr").string());
    EXPECT_EQ(store.levels[0].scale, (std::array<double, 3>{1.5, 2.0, 3.0}));
    // Level 2 is two halvings down, so each spacing is four times level 0's: 1.5 becomes 6.
    EXPECT_EQ(store.levels[2].scale, (std::array<double, 3>{6.0, 8.0, 12.0}));
    EXPECT_FALSE(store.windowGiven);
}

namespace {

// The metadata of one array. Shape and chunks are JSON lists in the order z, y, x, the last axis
// running fastest ("order": "C"). The dtype is quoted here but the compressor is not, so that it
// can be null or an object.
std::string arrayJson(const std::string& shape, const std::string& chunks,
    const std::string& compressor = "null", const std::string& dtype = "<u2")
{
    return R"({"zarr_format": 2, "shape": )" + shape + R"(, "chunks": )" + chunks + R"(, "dtype": ")" +
        dtype + R"(", "compressor": )" + compressor + R"(, "fill_value": 0, "order": "C", "filters": null})";
}

// Takes the dataset objects as JSON text, commas included, with the finest level first.
std::string multiscalesJson(const std::string& paths)
{
    return R"({"multiscales": [{"version": "0.4", "datasets": [)" + paths + "]}]}";
}

std::string zlibBytes(const std::string& raw)
{
    // compressBound gives the room for the worst case; compress then sets size to the bytes it
    // wrote, and the rest is cut off so that the chunk ends where its stream does.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
        uLong(raw.size()));
    out.resize(size);
    return out;
}

// A one-level store of a 4 x 4 x 4 uint16 array in one chunk, with the given compressor and chunk bytes.
void writeSmallStore(const fs::path& root, const std::string& compressor, const std::string& chunk)
{
    writeFile(root / ".zgroup", R"({"zarr_format": 2})");
    writeFile(root / ".zattrs", multiscalesJson(R"({"path": "0"})"));
    writeFile(root / "0" / ".zarray", arrayJson("[4, 4, 4]", "[4, 4, 4]", compressor));
    // A chunk's file is named by its index along each axis, so the only chunk is 0.0.0. Unpacked
    // it must hold 4 * 4 * 4 * 2 = 128 bytes.
    writeFile(root / "0" / "0.0.0", chunk);
}

// A store to be refused. make gets a root that does not exist yet, inside a temporary folder of
// its own, so it may also write beside the root through parent_path().
struct BadStore {
    const char* what;
    std::function<void(const fs::path& root)> make;
    const char* message;   // part of the refusal
};

// The 128 bytes of the small store's chunk. They are not zero, so samples that were read differ
// from the fill value 0 of a missing chunk.
const std::string fullChunk(128, '\x01');
const std::string zlibCodec = R"({"id": "zlib", "level": 1})";

// Most cases write a store that reads well and then spoil one thing, so that the refusal can only
// come from that. The message tells it apart from a refusal for another reason.
const BadStore badStores[] = {
    {"a shape of zero",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            writeFile(r / "0" / ".zarray", arrayJson("[0, 4, 4]", "[4, 4, 4]"));
        },
        "shape of 0"},
    {"a coarser level larger than the finest",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            writeFile(r / ".zattrs", multiscalesJson(R"({"path": "0"}, {"path": "1"})"));
            // 8 slices against the finest level's 4. Level 1 gets no chunk files, which alone
            // would be no error: they would read as the fill value.
            writeFile(r / "1" / ".zarray", arrayJson("[8, 4, 4]", "[4, 4, 4]"));
        },
        "larger than the finest level"},
    {"chunk sizes for other axes than the shape's",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            writeFile(r / "0" / ".zarray", arrayJson("[4, 4, 4]", "[4, 4, 4, 4]"));
        },
        "4 chunk sizes for 3 axes"},
    {"a raw chunk cut short", [](const fs::path& r) { writeSmallStore(r, "null", fullChunk.substr(0, 100)); },
        "holds 100 bytes, not the chunk's 128"},
    {"a zlib chunk cut short",
        [](const fs::path& r) {
            // Compressed whole and then halved, so the stream starts well and ends early.
            const std::string stream = zlibBytes(fullChunk);
            writeSmallStore(r, zlibCodec, stream.substr(0, stream.size() / 2));
        },
        "cut short"},
    {"a zlib chunk of fewer samples",
        [](const fs::path& r) { writeSmallStore(r, zlibCodec, zlibBytes(fullChunk.substr(0, 64))); },
        "holds 64 bytes, fewer than the chunk's 128"},
    {"a zlib chunk past its size",
        [](const fs::path& r) { writeSmallStore(r, zlibCodec, zlibBytes(std::string(1 << 20, 'a'))); },
        "inflates past the chunk's 128 bytes"},
    {"a zstd chunk that is no frame",
        [](const fs::path& r) { writeSmallStore(r, R"({"id": "zstd"})", fullChunk); }, "not a zstd frame"},
    {"a blosc chunk that is no blosc buffer",
        [](const fs::path& r) { writeSmallStore(r, R"({"id": "blosc"})", "xyz"); },
        "not a valid blosc buffer"},
    {"an unknown compressor", [](const fs::path& r) { writeSmallStore(r, R"({"id": "lzma"})", fullChunk); },
        "the compressor \"lzma\""},
    {"a sample type not read",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            // Samples of 8 bytes would also make the 128-byte chunk too short, for 512; the
            // expected message makes sure that the type is what is refused.
            writeFile(r / "0" / ".zarray", arrayJson("[4, 4, 4]", "[4, 4, 4]", "null", "<f8"));
        },
        "sample type \"<f8\""},
    {"a dataset path up and out",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            writeFile(r / ".zattrs", multiscalesJson(R"({"path": "../outside"})"));
        },
        "leaves the store"},
    {"an absolute dataset path",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            writeFile(r / ".zattrs", multiscalesJson(R"({"path": "/etc"})"));
        },
        "leaves the store"},
    {"a level that is a link out of the store",
        [](const fs::path& r) {
            // The link's target is a complete store, so its level would read well if followed:
            // only its place outside the root is wrong.
            writeSmallStore(r.parent_path() / "elsewhere", "null", fullChunk);
            writeSmallStore(r, "null", fullChunk);
            fs::remove_all(r / "0");
            fs::create_directory_symlink(r.parent_path() / "elsewhere" / "0", r / "0");
        },
        "leaves the store"},
    {"an absurd shape",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            // An x axis of 10^12 makes 1.6 * 10^13 samples, 32 TB, so the refusal has to come
            // before memory is taken for the level.
            writeFile(r / "0" / ".zarray", arrayJson("[4, 4, 1000000000000]", "[4, 4, 4]"));
        },
        "shape of 1000000000000"},
    {"absurd chunks",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            // The array stays small and only its chunk is huge, 10^15 samples, so a check of the
            // shape alone would let it through.
            writeFile(r / "0" / ".zarray", arrayJson("[4, 4, 4]", "[1000000, 1000000, 1000]"));
        },
        "more than 1073741824"},
    {"several channels",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            writeFile(r / "0" / ".zarray", arrayJson("[3, 4, 4, 4]", "[1, 4, 4, 4]"));
        },
        "3 time points or channels"},
    {"metadata that is not JSON",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            writeFile(r / ".zattrs", "{\"multiscales\": [");
        },
        "not valid JSON"},
    {"a chunk that is a link", [](const fs::path& r) {
         writeSmallStore(r, "null", fullChunk);
         // The target holds the right 128 bytes, so that being a link is the only thing wrong with
         // the chunk.
         writeFile(r.parent_path() / "outside", fullChunk);
         fs::remove(r / "0" / "0.0.0");
         fs::create_symlink(r.parent_path() / "outside", r / "0" / "0.0.0");
     }, "is a link: chunks are read only as files of the store."},
    {"a chunk that is a folder",
        [](const fs::path& r) {
            writeSmallStore(r, "null", fullChunk);
            fs::remove(r / "0" / "0.0.0");
            // A folder in the chunk's place must not pass for a missing chunk, which would read as
            // the fill value.
            fs::create_directory(r / "0" / "0.0.0");
        },
        "not a regular file"},
};

}   // namespace

TEST(ZarrRead, StoresThatLieAreRefusedByName)
{
    for (const BadStore& bad : badStores) {
        SCOPED_TRACE(bad.what);
        TempFolder folder("zarr_bad");
        const fs::path root = folder / "bad.zarr";
        bad.make(root);
        try {
            const ZarrStore store = openZarrStore(root.string());
            // Opening reads the metadata, but a broken chunk shows only when its level is read, so
            // both are inside the try.
            for (size_t level = 0; level < store.levels.size(); ++level)
                readZarrLevel(store, level);
            ADD_FAILURE() << "read";
        } catch (const ZarrError& error) {
            EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
            // The refusal must also say where: the folder's path is part of the path of whatever
            // file or store it names.
            EXPECT_NE(std::string(error.what()).find(folder.path().string()), std::string::npos)
                << error.what();
        }
    }
}

TEST(ZarrRead, AGoodSmallStoreReadsAndMissingChunksAreTheFillValue)
{
    TempFolder folder("zarr_good");
    const fs::path root = folder / "good.zarr";
    writeSmallStore(root, zlibCodec, zlibBytes(fullChunk));
    ZarrStore store = openZarrStore(root.string());
    EXPECT_EQ(readZarrLevel(store, 0), std::vector<char>(fullChunk.begin(), fullChunk.end()));
    // The store stays open while its chunk goes, so the second read has to look for the file
    // again. It then gives 128 zero bytes, from the "fill_value" of 0 in arrayJson.
    fs::remove(root / "0" / "0.0.0");
    EXPECT_EQ(readZarrLevel(store, 0), std::vector<char>(128, '\0'));
}

// A box reads only the chunks it crosses: a broken chunk elsewhere is not seen, and a box
// outside the level is refused.
TEST(ZarrRead, ABoxReadsOnlyTheChunksItCrosses)
{
    TempFolder folder("zarr_box");
    const fs::path root = folder / "box.zarr";
    writeFile(root / ".zattrs", multiscalesJson(R"({"path": "0"})"));
    writeFile(root / "0" / ".zarray", arrayJson("[4, 4, 8]", "[4, 4, 4]"));   // x: two chunks
    writeFile(root / "0" / "0.0.0", fullChunk);
    // The second chunk along x, voxels 4 to 7. Its 6 bytes are not the 128 of a raw chunk, so any
    // read that touches it throws.
    writeFile(root / "0" / "0.0.1", "broken");
    const ZarrStore store = openZarrStore(root.string());
    EXPECT_EQ(readZarrBox(store, 0, {0, 0, 0}, {4, 4, 4}), std::vector<char>(128, '\x01'));
    EXPECT_THROW(readZarrLevel(store, 0), ZarrError);
    // From x = 6, 4 voxels would end at 10, past the level's 8.
    EXPECT_THROW(readZarrBox(store, 0, {6, 0, 0}, {4, 1, 1}), ZarrError);
}
