/*
 * Turns a raw 16-bit sample file, or samples another reader made, into a Volume of intensity
 * texels, with a brick grid on request. Both entry points go through readFreshVolume, which builds
 * a new record and moves it to the caller only on success; the steps below it signal trouble by
 * throwing ReadFailure. For a file, the header's sizes are checked against overflow, memory and
 * the caller's limits before the sample buffer is allocated. The samples are then read in parallel
 * chunks and converted in place slice by slice, so one buffer serves first as file data and then
 * as texels.
 */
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

float Volume::density(int x, int y, int z) const { return densityOfTexel(samples[indexOf(x, y, z)]); }

// unorm16 clamps values outside 0..1 and makes NaN 0; reading back gives the density of the
// nearest texel, not always the value written.
void Volume::setDensity(int x, int y, int z, float value) { samples[indexOf(x, y, z)] = unorm16(value); }

Volume volumeOfDensities(int sizeX, int sizeY, int sizeZ, const std::vector<float>& densities)
{
    Volume volume;
    volume.sizeX = sizeX;
    volume.sizeY = sizeY;
    volume.sizeZ = sizeZ;
    // The sample count comes from densities, not from the sizes, so the caller must pass exactly
    // sizeX * sizeY * sizeZ of them.
    volume.samples.resize(densities.size());
    std::transform(densities.begin(), densities.end(), volume.samples.begin(), unorm16);
    return volume;
}

// On overflow product still receives the wrapped value, so test the result before using it, as the
// || chain in voxelCountOf does.
static bool multipliesWithoutOverflow(size_t a, size_t b, size_t& product)
{
    return !__builtin_mul_overflow(a, b, &product);
}

namespace {

// The one exception that readFreshVolume turns into a printed reason and a false result. Others
// pass through to the caller, so bad_alloc is converted to this type around the sample buffers and
// the brick builder's construction.
struct ReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

ReadFailure outOfMemory(size_t samples)
{
    return ReadFailure("Not enough memory for " + std::to_string(samples) + " samples.");
}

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
    // From here the File owns the descriptor and closes it through fclose; only when fdopen fails
    // must it be closed by hand.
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
    // fread need not set errno when it fails; clearing it keeps an older code from being printed
    // as the reason.
    errno = 0;
    size_t count = std::fread(header, 1, sizeof header, file);
    if (std::ferror(file))
        throw ReadFailure(systemReason("Cannot read", path));
    if (count < sizeof header)
        throw ReadFailure("The file '" + path + "' is shorter than its 6-byte header (" +
            std::to_string(count) + " bytes).");
    // Assembled byte by byte, so the host's byte order does not matter: bytes 0x00 0x02 give 512.
    // An axis can reach 65535.
    volume.sizeX = header[0] | (header[1] << 8);
    volume.sizeY = header[2] | (header[3] << 8);
    volume.sizeZ = header[4] | (header[5] << 8);
    std::string sizes = sizeText(volume.sizeX, volume.sizeY, volume.sizeZ);
    // Gradients and textures need two samples along every axis.
    if (volume.sizeX < 2 || volume.sizeY < 2 || volume.sizeZ < 2)
        throw ReadFailure(
            "The volume size " + sizes + " is not supported: every axis needs at least 2 samples.");
}

// Three axes of 65535 make about 2.8e14 samples, which a 64-bit size_t holds and a 32-bit one does
// not. Once this has passed, the size_t index products made from these sizes cannot wrap.
size_t voxelCountOf(const Volume& volume)
{
    size_t slice = 0;
    size_t count = 0;
    size_t bytes = 0;
    if (!multipliesWithoutOverflow(size_t(volume.sizeX), size_t(volume.sizeY), slice) ||
        !multipliesWithoutOverflow(slice, size_t(volume.sizeZ), count) ||
        !multipliesWithoutOverflow(count, readBytesPerVoxel, bytes))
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
    // 2097152 samples, or 4 MB, a chunk: 5000000 samples make 3 chunks, the last of 805696
    // samples.
    constexpr size_t chunkSamples = size_t(1) << 21;
    const size_t chunks = (count + chunkSamples - 1) / chunkSamples;
    // Each chunk writes only its own entry, so the threads need no lock; the sums are taken after
    // forEachSlice has finished them all.
    std::vector<size_t> bytesRead(chunks, 0);
    std::atomic<int> firstFailure{0};
    forEachSlice(
        int(chunks), count,
        [&](int chunk) {
            const size_t begin = size_t(chunk) * chunkSamples;
            const size_t bytes = sizeof(uint16_t) * (std::min(count, begin + chunkSamples) - begin);
            char* target = reinterpret_cast<char*>(raw + begin);
            // Skips the 6-byte header. The offset is absolute because the threads share one
            // descriptor: pread neither uses nor moves its file position.
            const off_t offset = off_t(6 + sizeof(uint16_t) * begin);
            size_t& got = bytesRead[size_t(chunk)];
            while (got < bytes) {
                // May deliver less than asked, so the loop goes on until the chunk is full, the
                // file ends (0) or an error comes; an interrupted call is simply repeated.
                ssize_t n = pread(fd, target + got, bytes - got, offset + off_t(got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    int expected = 0;
                    // Succeeds only while the stored value is still 0, so the first error recorded
                    // is the one reported.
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
    // Data behind a gap does not count: if the second of three chunks stops halfway, the result is
    // 2097152 + 1048576 = 3145728 even if the third is full. The division drops an odd last byte.
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
        samples += bytesRead[chunk] / sizeof(uint16_t);
        if (bytesRead[chunk] < sizeof(uint16_t) * std::min(chunkSamples, count - chunk * chunkSamples))
            break;
    }
    return samples;
}

// The whole sample block in one read, into the volume's samples; a file that ends early
// leaves zeros behind.
void readRawSamples(std::FILE* file, const std::string& path, size_t count, SampleTexels& raw)
{
    raw.resize(count);
    // The file is a regular one (openVolumeFile): its chunks can be read at their offsets.
    int failure = 0;
    const size_t got = readChunksInParallel(fileno(file), raw.data(), count, failure);
    // The failing pread may have run on a helper thread, whose errno is its own; systemReason
    // reads the calling thread's.
    errno = failure;
    if (failure != 0)
        throw ReadFailure(systemReason("Cannot read", path));
    // resize left the buffer uninitialised, so whatever the file did not supply is garbage until
    // this fill, which also clears half a sample at the end.
    std::fill(raw.data() + got, raw.data() + count, uint16_t(0));
    warnOfMissingSamples(path, got, count);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // The file is little-endian. The zeros after got read the same either way and need no swap.
    for (size_t i = 0; i < got; ++i)
        raw[i] = uint16_t((raw[i] >> 8) | (raw[i] << 8));
#endif
}

// The texel of each 12-bit sample: the same for every sample above 4095.
struct Normalisation {
    uint16_t texel[4096];
    Normalisation()
    {
        for (unsigned s = 0; s < 4096; ++s)
            texel[s] = texelOfSample(s);
    }
    // A sample of 5000 uses entry 4095, texel 65535, instead of indexing past the table.
    static unsigned indexOf(uint16_t s) { return s < 4095 ? s : 4095; }
};

// One pass over the samples turns the raw values into the intensity texels in place and, when
// asked, folds each row into the brick grid.
void normaliseSamples(Volume& volume, BrickGridBuilder* bricks)
{
    // The language initialises it once, even with concurrent callers; the slice threads only read
    // it.
    static const Normalisation normalise;
    const size_t rowLength = size_t(volume.sizeX);
    uint16_t* samples = volume.samples.data();
    forEachSlice(
        volume.sizeZ, volume.samples.size(),
        [&](int z) {
            for (int y = 0; y < volume.sizeY; ++y) {
                const size_t begin = rowLength * (size_t(y) + size_t(volume.sizeY) * size_t(z));
                // Must run just once on a buffer: sample 1000 becomes texel 16004, which a second
                // pass would take for a sample above 4095 and turn into 65535.
                for (size_t i = begin; i < begin + rowLength; ++i)
                    samples[i] = normalise.texel[Normalisation::indexOf(samples[i])];
                // Called after the row's conversion because the grid is built from texels. Rows of
                // different slices may arrive from several threads at once.
                if (bricks != nullptr)
                    bricks->addRow(y, z, samples + begin);
            }
        },
        [&](int z) {
            const int percent = slicePercent(z, volume.sizeZ);
            // The carriage return redraws one console line, which the newline after the loop ends.
            std::printf("\r- Preparing data (%d%%) ...", percent);
            std::fflush(stdout);
            reportLoadProgress("Preparing data", percent);
        });
    std::printf("\n");
    std::fflush(stdout);
    printLine("- Data prepared.");
}

}   // namespace

// Does the conversion of normaliseSamples on the calling thread alone, without console output or
// bricks. It too may run only once on a buffer.
void texelsOfSamples(uint16_t* samples, size_t count)
{
    static const Normalisation normalise;
    for (size_t i = 0; i < count; ++i)
        samples[i] = normalise.texel[Normalisation::indexOf(samples[i])];
}

namespace {

// The samples read (12 significant bits, already in the volume) become the texels, and the
// brick grid when outputs are wanted: "- File loaded." and the "Preparing data" lines.
void prepareInto(Volume& volume, SamplePassOutputs* outputs)
{
    // Made before "- File loaded." is printed, so running out of memory here fails the load
    // without that line. It stays null when no outputs are wanted, and normaliseSamples then skips
    // the grid.
    std::unique_ptr<BrickGridBuilder> bricks;
    try {
        if (outputs != nullptr)
            bricks.reset(new BrickGridBuilder(volume.sizeX, volume.sizeY, volume.sizeZ));
    } catch (const std::bad_alloc&) {
        throw outOfMemory(volume.samples.size());
    }
    printLine("- File loaded.");
    normaliseSamples(volume, bricks.get());
    if (outputs != nullptr)
        bricks->build(outputs->brickGrid);
}

void readInto(
    const std::string& path, Volume& volume, const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)
{
    File file = openVolumeFile(path);
    // Another format is refused before its first six bytes are taken for sizes. readSizes reads at
    // the stream's position, so this call has to leave it at the start.
    if (std::string foreign = foreignFormatReason(file.get(), path); !foreign.empty())
        throw ReadFailure(foreign);
    std::vector<std::string> notes;
    VoxelSpacing spacing = readVoxelSpacing(path, &notes);
    for (const std::string& note : notes)
        std::fprintf(stderr, "- %s\n", note.c_str());   // stdout stays the load's own lines
    volume.spacingX = spacing.x;
    volume.spacingY = spacing.y;
    volume.spacingZ = spacing.z;
    volume.scan = readScanFacts(path);
    readSizes(file.get(), path, volume);
    size_t count = voxelCountOf(volume);
    checkSizes(sizeCheck, volume);
    // A vector asked for more than max_size throws length_error rather than bad_alloc; both end as
    // the same reason.
    try {
        readRawSamples(file.get(), path, count, volume.samples);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(count);
    } catch (const std::length_error&) {
        throw outOfMemory(count);
    }
    file.reset();
    prepareInto(volume, outputs);
}

}   // namespace

namespace {

// Runs a read into a fresh record, so that a failure leaves the caller's volume as it was.
template <class Read>
bool readFreshVolume(Volume& volume, std::string* error, SamplePassOutputs* outputs, const Read& read)
{
    // The caller's objects are assigned only after read returns, so a throw of any kind leaves
    // them untouched. The caller's old samples stay allocated meanwhile, so a reload holds both
    // volumes at once.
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
        // The buffers in read must hold this many elements, since the copies below take exactly
        // count from each.
        const size_t count = size_t(read.sizeX) * size_t(read.sizeY) * size_t(read.sizeZ);
        try {
            loaded.samples.assign(read.samples.get(), read.samples.get() + count);
        } catch (const std::bad_alloc&) {
            throw outOfMemory(count);
        }
        // Released before the values are copied, so at most three arrays of count elements exist
        // at a time instead of four.
        read.samples.reset();
        if (read.values) {
            try {
                loaded.values.samples.assign(read.values.get(), read.values.get() + count);
            } catch (const std::bad_alloc&) {
                throw outOfMemory(count);
            }
            loaded.values.offset = read.valueOffset;
            loaded.values.step = read.valueStep;
            loaded.values.span = read.valueSpan;
            read.values.reset();
        }
        prepareInto(loaded, made);
    });
}

ValueDensity valueDensity(const Volume& volume)
{
    ValueDensity map;
    const ScanFacts& scan = volume.scan;
    if (!volume.values.known() || !scan.windowKnown)
        return map;
    const double width = scan.windowHigh - scan.windowLow;
    // The factor 65535 cancels the division in texel / 65535. With offset -1024, step 1 and a
    // window of -160..240, scale is 163.8375 and offset -2.16; the value 40 is texel 1064, which
    // gives 2.66 - 2.16 = 0.5, the middle of the window.
    map.scale = volume.values.step * 65535.0 / width;
    map.offset = (volume.values.offset - scan.windowLow) / width;
    return map;
}
