// Stores as kestrane-import's input (the viewer reads them through the same conversion): a
// store of another writer is mapped as a scan of the same samples is; a store holding the
// viewer's 12-bit samples ("kestrane": {"samples": "12-bit"}) is taken as it is; a bad store
// is refused with its reason and no output.
#include "tests/support/temp_folder.h"
#include "tests/zarr/import_run.h"
#include "import/zarr_input.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// python3-zarr's store of the raw samples (C order z, y, x) with zstd chunks of 5 x 6 x 7.
void writePythonStore(const fs::path& raw, const std::string& dtype, const std::array<int, 3>& xyz,
    const fs::path& store, const std::string& ownAttributes)
{
    std::ostringstream script;
    script << "import numpy as np, zarr, numcodecs\n"
           << "v = np.fromfile('" << raw.string() << "', dtype='" << dtype << "').reshape(" << xyz[2] << ", "
           << xyz[1] << ", " << xyz[0] << ")\n"
           << "g = zarr.open_group('" << store.string() << "', mode='w')\n"
           << "g.create_dataset('s0', data=v, chunks=(5, 6, 7), compressor=numcodecs.Zstd(level=5))\n"
           << "g.attrs['multiscales'] = [{'version': '0.4', 'axes': [{'name': a, 'type': 'space'} for a in "
              "'zyx'], "
           << "'datasets': [{'path': 's0', 'coordinateTransformations': [{'type': 'scale', 'scale': [1.1, "
              "0.8, 0.9]}]}]}]\n"
           << ownAttributes;
    std::ofstream(raw.string() + ".py") << script.str();
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + raw.string() + ".py'").c_str()), 0);
}

}   // namespace

TEST(StoreInput, AnotherWritersStoreIsMappedAsAScanOfTheSameSamples)
{
    TempFolder folder("store_input");
    ScanFile scan = makeHeadScan(23, 31, 19, {0.9, 0.8, 1.1});
    scan.oriented = false;
    writeNiftiFile((folder / "head.nii").string(), scan);
    std::vector<int16_t> samples(scan.values.begin(), scan.values.end());
    std::ofstream(folder / "head.raw", std::ios::binary)
        .write(
            reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(int16_t)));
    writePythonStore(folder / "head.raw", "<i2", {23, 31, 19}, folder / "head.zarr", "");
    ASSERT_EQ(runImport({(folder / "head.nii").string(), (folder / "scan.dat").string()}).status, 0);
    const ImportRun run = runImport({(folder / "head.zarr").string(), (folder / "store.dat").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(
        run.output.find("- OME-Zarr store, int16, level 0 of 1: 23 x 31 x 19 samples of 0.9 x 0.8 x 1.1."),
        std::string::npos)
        << run.output;
    EXPECT_EQ(fileBytes(folder / "store.dat"), fileBytes(folder / "scan.dat"));
    EXPECT_EQ(fileBytes(folder / "store.ini"), fileBytes(folder / "scan.ini"));
}

TEST(StoreInput, TwelveBitSamplesAreTakenAsTheyAre)
{
    TempFolder folder("store_twelve_bit");
    const std::array<int, 3> size{17, 9, 12};
    std::vector<uint16_t> samples(size_t(size[0]) * size[1] * size[2]);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t((i * 37) % 4096);
    std::ofstream(folder / "v.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
            std::streamsize(samples.size() * sizeof(uint16_t)));
    writePythonStore(folder / "v.raw", "<u2", size, folder / "v.zarr",
        "g.attrs['kestrane'] = {'samples': '12-bit', 'axesKnown': False}\n");
    const ImportRun run = runImport({(folder / "v.zarr").string(), (folder / "v.dat").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("- Window"), std::string::npos) << run.output;
    const std::string dat = fileBytes(folder / "v.dat");
    ASSERT_EQ(dat.size(), 6 + samples.size() * 2);
    EXPECT_EQ(dat.substr(6), std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
}

TEST(StoreInput, ABadStoreIsRefusedWithItsReasonAndNoOutput)
{
    TempFolder folder("store_bad_input");
    fs::create_directories(folder / "bad.zarr" / "0");
    std::ofstream(folder / "bad.zarr" / ".zattrs")
        << R"({"multiscales": [{"datasets": [{"path": "../../etc"}]}]})";
    const ImportRun run = runImport({(folder / "bad.zarr").string(), (folder / "out.dat").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("+ Error converting file.\n+ '" + (folder / "bad.zarr" / ".zattrs").string() +
                  "' names the dataset \"../../etc\", which leaves the store."),
        std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(folder / "out.dat"));
}

// The finest level within the voxels allowed and the volume format's 65535 a side; the
// coarsest when none is.
TEST(StoreInput, TheLevelChosenIsTheFinestWithinTheBudgetAndTheFormat)
{
    ZarrStore store;
    for (const std::array<int64_t, 3>& shape :
        {std::array<int64_t, 3>{80000, 8, 8}, {40000, 4, 4}, {20000, 2, 2}}) {
        ZarrLevel level;
        level.array.shape = shape;
        store.levels.push_back(level);
    }
    const std::pair<size_t, size_t> cases[] = {{size_t(1) << 40, 1}, {640000, 1}, {639999, 2}, {1, 2}};
    for (const auto& [maxVoxels, level] : cases)
        EXPECT_EQ(finestStoreLevelWithin(store, maxVoxels), level) << maxVoxels;
}

// A store is converted a layer of chunks at a time: a level of 320 MB (mostly fill, one chunk
// stored) converts with a peak resident size of less than half of it, where the level read
// whole takes twice its size. Its percentiles are counted over the layers as over the whole.
TEST(StoreInput, AStoreConvertsALayerOfChunksAtATime)
{
    TempFolder folder("store_layers");
    const fs::path store = folder / "fill.zarr";
    fs::create_directories(store / "3" / "1");
    std::ofstream(store / ".zarray")
        << R"({"zarr_format": 2, "shape": [160, 1024, 1024], "chunks": [16, 256, 256], "dtype": "<i2",
              "compressor": null, "fill_value": 100, "order": "C", "filters": null, "dimension_separator": "/"})";
    std::vector<int16_t> chunk(size_t(16) * 256 * 256);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = int16_t(100 + i % 1000);
    std::ofstream(store / "3" / "1" / "2", std::ios::binary)
        .write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size() * sizeof(int16_t)));
    const ImportRun run = runImport({store.string(), (folder / "fill.dat").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    // The top 0.5 % reaches 208,666 voxels into the chunk's: past 199 values of 1,048 or 1,049 voxels each.
    EXPECT_NE(run.output.find("- Window: 100 (0.5th percentile) to 299 (99.5th percentile) becomes 0 to 4095."),
        std::string::npos)
        << run.output;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long levelKilobytes = 160L * 1024 * 1024 * 2 / 1024;
    EXPECT_LT(usage.ru_maxrss, levelKilobytes / 2);
    std::ifstream dat(folder / "fill.dat", std::ios::binary);
    auto sampleAt = [&](int64_t x, int64_t y, int64_t z) {
        uint16_t sample = 0;
        dat.seekg(std::streamoff(6 + 2 * (x + 1024 * (y + 1024 * z))));
        dat.read(reinterpret_cast<char*>(&sample), 2);
        return sample;
    };
    EXPECT_EQ(fs::file_size(folder / "fill.dat"), 6u + 160u * 1024 * 1024 * 2);
    EXPECT_EQ(sampleAt(0, 0, 0), 0);
    EXPECT_EQ(sampleAt(512 + 231, 256 + 3, 48), 4095);   // the chunk's voxel 999: 100 + 999
    EXPECT_EQ(sampleAt(512 + 231, 256 + 3, 47), 0);
    EXPECT_EQ(sampleAt(512 + 99, 256, 48), 2037);   // 199: 99 / 199 * 4095
}
