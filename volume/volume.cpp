#include "volume/volume.h"

#include "core/console.h"
#include "core/size_text.h"
#include "files/regular_file.h"
#include "volume/foreign_format.h"
#include "volume/ini_file.h"
#include "volume/load_progress.h"
#include "volume/slice_worker.h"
#include "volume/texels.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

Volume currentVolume;

float* Volume::sampleAt(int x, int y, int z)
{
    return samples.data() + (size_t(x) + size_t(sizeX) * (size_t(y) + size_t(sizeY) * size_t(z)));
}

const float* Volume::sampleAt(int x, int y, int z) const
{
    return samples.data() + (size_t(x) + size_t(sizeX) * (size_t(y) + size_t(sizeY) * size_t(z)));
}

static bool multipliesWithoutOverflow(size_t a, size_t b, size_t& product)
{
    return !__builtin_mul_overflow(a, b, &product);
}

namespace {

struct ReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string systemReason(const std::string& what, const std::string& path)
{
    return what + " '" + path + "': " + std::strerror(errno);
}

File openVolumeFile(const std::string& path)
{
    std::string reason;
    const int fd = openRegularFile(path, reason);
    if (fd < 0)
        throw ReadFailure(reason);
    File file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        throw ReadFailure(systemReason("Cannot open", path));
    }
    return file;
}

void readSizes(std::FILE* file, const std::string& path, Volume& volume)
{
    unsigned char header[6];
    errno = 0;
    size_t count = std::fread(header, 1, sizeof header, file);
    if (std::ferror(file))
        throw ReadFailure(systemReason("Cannot read", path));
    if (count < sizeof header)
        throw ReadFailure("The file '" + path + "' is shorter than its 6-byte header (" +
            std::to_string(count) + " bytes).");
    volume.sizeX = header[0] | (header[1] << 8);
    volume.sizeY = header[2] | (header[3] << 8);
    volume.sizeZ = header[4] | (header[5] << 8);
    std::string sizes = sizeText(volume.sizeX, volume.sizeY, volume.sizeZ);
    // Gradients and textures need two samples along every axis.
    if (volume.sizeX < 2 || volume.sizeY < 2 || volume.sizeZ < 2)
        throw ReadFailure(
            "The volume size " + sizes + " is not supported: every axis needs at least 2 samples.");
}

size_t voxelCountOf(const Volume& volume)
{
    size_t slice = 0;
    size_t count = 0;
    // Bytes per voxel while reading: the 16-bit temporary and the float samples.
    size_t bytes = 0;
    if (!multipliesWithoutOverflow(size_t(volume.sizeX), size_t(volume.sizeY), slice) ||
        !multipliesWithoutOverflow(slice, size_t(volume.sizeZ), count) ||
        !multipliesWithoutOverflow(count, sizeof(uint16_t) + sizeof(float), bytes))
        throw ReadFailure("The volume size does not fit the address space.");
    if (!fitsInMemory(bytes))
        throw ReadFailure("The volume needs " + memoryRefusal(bytes) + ".");
    return count;
}

void checkSizes(const VolumeSizeCheck& sizeCheck, const Volume& volume)
{
    if (!sizeCheck)
        return;
    const std::string refusal = sizeCheck(volume.sizeX, volume.sizeY, volume.sizeZ);
    if (!refusal.empty())
        throw ReadFailure(refusal);
}

void warnOfMissingSamples(const std::string& path, size_t got, size_t count)
{
    if (got >= count)
        return;
    std::fprintf(stderr,
        "+ Warning: the file '%s' is cut short: %zu of its %zu samples are missing and read as 0.\n",
        path.c_str(), count - got, count);
    std::fflush(stderr);
}

// One bulk read of a regular file, split into chunks that the cores read at once: copying out of
// the page cache and first touching the buffer are what reading a cached file costs, and both
// spread over the cores. Returns the samples read, fewer than count at a short file.
size_t readChunksInParallel(int fd, uint16_t* raw, size_t count, int& failure)
{
    constexpr size_t chunkSamples = size_t(1) << 21;
    const size_t chunks = (count + chunkSamples - 1) / chunkSamples;
    std::vector<size_t> bytesRead(chunks, 0);
    std::atomic<int> firstFailure{0};
    forEachSlice(
        int(chunks), count,
        [&](int chunk) {
            const size_t begin = size_t(chunk) * chunkSamples;
            const size_t bytes = sizeof(uint16_t) * (std::min(count, begin + chunkSamples) - begin);
            char* target = reinterpret_cast<char*>(raw + begin);
            const off_t offset = off_t(6 + sizeof(uint16_t) * begin);
            size_t& got = bytesRead[size_t(chunk)];
            while (got < bytes) {
                ssize_t n = pread(fd, target + got, bytes - got, offset + off_t(got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    int expected = 0;
                    firstFailure.compare_exchange_strong(expected, errno);
                }
                if (n <= 0)
                    break;
                got += size_t(n);
            }
        },
        [](int) {});
    failure = firstFailure.load();
    // The samples run up to the first chunk that ended early.
    size_t samples = 0;
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
        samples += bytesRead[chunk] / sizeof(uint16_t);
        if (bytesRead[chunk] < sizeof(uint16_t) * std::min(chunkSamples, count - chunk * chunkSamples))
            break;
    }
    return samples;
}

// The whole sample block in one read; a file that ends early leaves zeros behind.
std::unique_ptr<uint16_t[]> readRawSamples(std::FILE* file, const std::string& path, size_t count)
{
    std::unique_ptr<uint16_t[]> raw(new uint16_t[count]);
    // The file is a regular one (openVolumeFile): its chunks can be read at their offsets.
    int failure = 0;
    const size_t got = readChunksInParallel(fileno(file), raw.get(), count, failure);
    errno = failure;
    if (failure != 0)
        throw ReadFailure(systemReason("Cannot read", path));
    std::fill(raw.get() + got, raw.get() + count, uint16_t(0));
    warnOfMissingSamples(path, got, count);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < got; ++i)
        raw[i] = uint16_t((raw[i] >> 8) | (raw[i] << 8));
#endif
    return raw;
}

// s / 4095 in double, saturated at 1, as float: the same for every s above 4095, so a table
// of 4096 entries gives exactly the quotient's result; beside it the texel of each value.
struct Normalisation {
    float table[4096];
    uint16_t texel[4096];
    Normalisation()
    {
        for (int s = 0; s < 4096; ++s) {
            double value = s / 4095.0;
            table[s] = static_cast<float>(value > 1.0 ? 1.0 : value);
            texel[s] = unorm16(table[s]);
        }
    }
    static unsigned indexOf(uint16_t s) { return s < 4095 ? s : 4095; }
};

// One pass over the samples writes the floats and, when asked, turns the raw values into the
// intensity texels in place and folds each row into the brick grid.
void normaliseSamples(uint16_t* raw, Volume& volume, BrickGridBuilder* bricks)
{
    static const Normalisation normalise;
    const size_t rowLength = size_t(volume.sizeX);
    float* samples = volume.samples.data();
    const bool makeTexels = bricks != nullptr;
    forEachSlice(
        volume.sizeZ, volume.samples.size(),
        [&](int z) {
            for (int y = 0; y < volume.sizeY; ++y) {
                const size_t begin = rowLength * (size_t(y) + size_t(volume.sizeY) * size_t(z));
                for (size_t i = begin; i < begin + rowLength; ++i) {
                    const unsigned index = Normalisation::indexOf(raw[i]);
                    samples[i] = normalise.table[index];
                    if (makeTexels)
                        raw[i] = normalise.texel[index];
                }
                if (bricks != nullptr)
                    bricks->addRow(y, z, samples + begin);
            }
        },
        [&](int z) {
            const int percent = slicePercent(z, volume.sizeZ);
            std::printf("\r- Preparing data (%d%%) ...", percent);
            std::fflush(stdout);
            reportLoadProgress("Preparing data", percent);
        });
    std::printf("\n");
    std::fflush(stdout);
    printLine("- Data prepared.");
}

}   // namespace

IntensityTexels intensityTexelsOf(const Volume& volume)
{
    IntensityTexels texels;
    texels.count = volume.samples.size();
    texels.data.reset(new uint16_t[texels.count]);
    const size_t slice = size_t(volume.sizeX) * size_t(volume.sizeY);
    const float* samples = volume.samples.data();
    uint16_t* out = texels.data.get();
    forEachSlice(
        volume.sizeZ, texels.count,
        [&](int z) {
            const size_t begin = slice * size_t(z);
            for (size_t i = begin; i < std::min(begin + slice, texels.count); ++i)
                out[i] = unorm16(samples[i]);
        },
        [](int) {});
    return texels;
}

namespace {

// Sizes the samples for count floats. The zeros that resize writes would first touch every page
// of a fresh buffer on this one thread, which costs more than the whole normalisation; the
// cores touch the pages first (one write each), so resize only overwrites them.
void resizeSamples(std::vector<float>& samples, size_t count)
{
    samples.reserve(count);
    float* storage = samples.data();
    const size_t floatsPerPage = size_t(std::max(1L, sysconf(_SC_PAGESIZE))) / sizeof(float);
    constexpr size_t chunkFloats = size_t(1) << 22;
    const size_t chunks = (count + chunkFloats - 1) / chunkFloats;
    forEachSlice(
        int(chunks), count,
        [&](int chunk) {
            const size_t end = std::min(count, (size_t(chunk) + 1) * chunkFloats);
            for (size_t i = size_t(chunk) * chunkFloats; i < end; i += floatsPerPage)
                storage[i] = 0.0f;
        },
        [](int) {});
    samples.resize(count);
}

// The samples read (12 significant bits) become the floats, and the texels and the brick grid
// when outputs are wanted: "- File loaded." and the "Preparing data" lines.
void prepareInto(std::unique_ptr<uint16_t[]> raw, Volume& volume, SamplePassOutputs* outputs)
{
    const size_t count = size_t(volume.sizeX) * size_t(volume.sizeY) * size_t(volume.sizeZ);
    std::unique_ptr<BrickGridBuilder> bricks;
    try {
        resizeSamples(volume.samples, count);
        if (outputs != nullptr)
            bricks.reset(new BrickGridBuilder(volume));
    } catch (const std::bad_alloc&) {
        throw ReadFailure("Not enough memory for " + std::to_string(count) + " samples.");
    } catch (const std::length_error&) {
        throw ReadFailure("Not enough memory for " + std::to_string(count) + " samples.");
    }
    printLine("- File loaded.");
    normaliseSamples(raw.get(), volume, bricks.get());
    if (outputs == nullptr)
        return;
    bricks->build(outputs->brickGrid);
    outputs->texels.data = std::move(raw);
    outputs->texels.count = count;
}

void readInto(
    const std::string& path, Volume& volume, const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)
{
    File file = openVolumeFile(path);
    if (std::string foreign = foreignFormatReason(file.get(), path); !foreign.empty())
        throw ReadFailure(foreign);
    VoxelSpacing spacing = readVoxelSpacing(path);
    volume.spacingX = spacing.x;
    volume.spacingY = spacing.y;
    volume.spacingZ = spacing.z;
    volume.scan = readScanFacts(path);
    readSizes(file.get(), path, volume);
    size_t count = voxelCountOf(volume);
    checkSizes(sizeCheck, volume);
    std::unique_ptr<uint16_t[]> raw;
    try {
        raw = readRawSamples(file.get(), path, count);
    } catch (const std::bad_alloc&) {
        throw ReadFailure("Not enough memory for " + std::to_string(count) + " samples.");
    }
    file.reset();
    prepareInto(std::move(raw), volume, outputs);
}

}   // namespace

namespace {

// Runs a read into a fresh record, so that a failure leaves the caller's volume as it was.
template <class Read>
bool readFreshVolume(Volume& volume, std::string* error, SamplePassOutputs* outputs, const Read& read)
{
    Volume loaded;
    SamplePassOutputs made;
    try {
        read(loaded, outputs != nullptr ? &made : nullptr);
    } catch (const ReadFailure& failure) {
        reportReadFailure(failure.what(), error);
        return false;
    }
    volume = std::move(loaded);
    if (outputs != nullptr)
        *outputs = std::move(made);
    return true;
}

}   // namespace

void reportReadFailure(const std::string& reason, std::string* error)
{
    std::fprintf(stderr, "+ Error loading file.\n+ %s\n\n", reason.c_str());
    std::fflush(stderr);
    if (error != nullptr)
        *error = reason;
}

bool readVolumeFile(const std::string& path, Volume& volume, std::string* error,
    const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)
{
    printLine("- Loading file '" + path + "' ... ");
    reportLoadProgress("Loading file '" + path + "'", -1, true);
    return readFreshVolume(volume, error, outputs, [&](Volume& loaded, SamplePassOutputs* made) {
        readInto(path, loaded, sizeCheck, made);
    });
}

bool prepareVolume(const std::string& path, PreparedSamples read, Volume& volume, std::string* error,
    SamplePassOutputs* outputs)
{
    printLine("- Loading file '" + path + "' ... ");
    reportLoadProgress("Loading file '" + path + "'");
    return readFreshVolume(volume, error, outputs, [&](Volume& loaded, SamplePassOutputs* made) {
        loaded.sizeX = read.sizeX;
        loaded.sizeY = read.sizeY;
        loaded.sizeZ = read.sizeZ;
        loaded.spacingX = read.spacingX;
        loaded.spacingY = read.spacingY;
        loaded.spacingZ = read.spacingZ;
        loaded.scan = read.scan;
        prepareInto(std::move(read.samples), loaded, made);
    });
}
