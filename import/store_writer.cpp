/*
 * Writes a volume as a chunked store of several levels while its slices arrive in z order, without
 * holding a level whole. StoreWriter passes each slice to Pyramid::addTo, where a LevelWriter
 * keeps it and pairs of slices are averaged into the next coarser level, and so on down. The store
 * grows in a partial folder that finish renames to the target, so finish must follow the last
 * slice; a writer destroyed before that removes the folder. convertDatToStore feeds it from a file
 * read slab by slab, writeConvertedStore from a volume in memory.
 */
#include "import/store_writer.h"

#include "files/regular_file.h"
#include "import/console.h"
#include "import/conversion.h"
#include "volume/slice_worker.h"
#include "volume/texture_budget.h"
#include "zarr/zarr_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeWholeFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    // Closed before the test, since buffered bytes may reach the file only now, and a full disk
    // would otherwise go unnoticed.
    out.close();
    if (!out)
        throw ImportError("Cannot write '" + path.string() + "': " + std::strerror(errno));
}

// One level of the pyramid: its array, the slab of slices its current row of chunks covers,
// and the slice waiting for its partner along z before the next level gets their mean.
class LevelWriter {
public:
    LevelWriter(const fs::path& folder, const std::array<int64_t, 3>& shape)
        : folder(folder)
    {
        array.shape = shape;
        // Chunks are clipped to the level, so an axis shorter than storeChunkEdge gets a single
        // chunk of just its own size.
        for (int axis = 0; axis < 3; ++axis)
            array.chunks[axis] = std::min<int64_t>(storeChunkEdge, shape[axis]);
        array.type = ZarrType::UInt16;
        array.codec = ZarrCodec::Blosc;
        array.codecLevel = 5;
        array.separator = '/';
        // One row of chunks at the level's full width and height: the slab's memory does not grow
        // with the depth beyond a chunk's.
        slab.resize(sliceVoxels() * size_t(array.chunks[2]));
        fs::create_directories(folder);
        writeWholeFile(folder / ".zarray", zarrArrayText(array));
    }

    size_t sliceVoxels() const { return size_t(array.shape[0]) * size_t(array.shape[1]); }

    // Keeps the slice in the slab, values past 4095 at 4095; a full slab is written as its row of
    // chunks. The slice as kept stays there until the next slice of this level comes.
    const uint16_t* add(const uint16_t* slice)
    {
        // This copy is what the caller gets back, so that coarser levels are averaged from the
        // limited values and not from those given.
        uint16_t* kept = slab.data() + sliceVoxels() * size_t(filled);
        std::transform(
            slice, slice + sliceVoxels(), kept, [](uint16_t v) { return std::min<uint16_t>(v, 4095); });
        // The second test writes a last slab that never fills up: with 100 slices and chunks of
        // 64, slabs go out after slice 64 and, with 36 slices in it, after slice 100.
        if (++filled == array.chunks[2] || slabFirst + filled == array.shape[2])
            writeSlab();
        return kept;
    }

    const ZarrArray& description() const { return array; }

private:
    // Writes the slab as one layer of chunks, in a folder named by their z index. Chunk i stands
    // at x = i % countX and y = i / countX: with countX 3, i = 4 is x 1, y 1.
    void writeSlab()
    {
        const int64_t countX = array.chunkCount(0), countY = array.chunkCount(1);
        const int64_t chunkZ = slabFirst / array.chunks[2];
        const fs::path row = folder / std::to_string(chunkZ);
        std::vector<std::string> failures(size_t(countX * countY));
        forEachSlice(
            int(countX * countY), slab.size(),
            [&](int i) {
                // A failure is kept in the chunk's own slot instead of leaving the callback as an
                // exception, so workers need no lock. The first one in chunk order is thrown after
                // the loop.
                try {
                    writeChunk(row, i % countX, i / countX);
                } catch (const std::exception& error) {
                    failures[size_t(i)] = error.what();
                }
            },
            [](int) {});
        for (const std::string& failure : failures)
            if (!failure.empty())
                throw ImportError(failure);
        // Only the counters move on. The samples stay in place, because add is about to return a
        // pointer to the last slice.
        slabFirst += filled;
        filled = 0;
    }

    // Chunks wholly of the fill value are left out: a reader takes a missing chunk as one.
    void writeChunk(const fs::path& row, int64_t chunkX, int64_t chunkY)
    {
        // Reused by each thread, so it still holds an earlier chunk's samples; it is cleared below
        // when the copy would not overwrite it whole.
        thread_local std::vector<uint16_t> chunk;
        chunk.resize(array.chunkVoxels());
        bool empty = true;
        const int64_t x0 = chunkX * array.chunks[0], y0 = chunkY * array.chunks[1];
        const int64_t width = std::min(array.chunks[0], array.shape[0] - x0);
        const int64_t height = std::min(array.chunks[1], array.shape[1] - y0);
        if (width < array.chunks[0] || height < array.chunks[1] || filled < array.chunks[2])
            std::fill(chunk.begin(), chunk.end(), 0);   // a chunk past the array's end holds 0 there
        for (int64_t z = 0; z < filled; ++z)
            for (int64_t y = 0; y < height; ++y) {
                // Rows are copied one by one because the strides differ: the slab's rows are as
                // wide as the level, the chunk's as wide as a full chunk, even where the level
                // ends inside it.
                const uint16_t* from = slab.data() + size_t(z) * sliceVoxels() +
                    size_t(y0 + y) * size_t(array.shape[0]) + size_t(x0);
                uint16_t* to = chunk.data() +
                    (size_t(z) * size_t(array.chunks[1]) + size_t(y)) * size_t(array.chunks[0]);
                std::copy(from, from + width, to);
                empty = empty && std::all_of(from, from + width, [](uint16_t v) { return v == 0; });
            }
        if (empty)
            return;
        // An error in making the folder is not looked at here: the write into it would then fail
        // and report the chunk's path.
        const fs::path folderOfRow = row / std::to_string(chunkY);
        std::error_code error;
        fs::create_directories(folderOfRow, error);
        writeWholeFile(folderOfRow / std::to_string(chunkX), encodeZarrChunk(array, chunk.data()));
    }

    fs::path folder;
    ZarrArray array;
    std::vector<uint16_t> slab;
    int64_t slabFirst = 0;   // the first slice of the slab
    int64_t filled = 0;      // slices in it
};

// The voxel pairs of a coarser level along an axis: as the viewer's coarser levels pair them.
struct AxisPairs {
    bool halved = false;
    int64_t size = 0;   // of the finer level
    // The finer positions that make up coarse position c. For a halved axis of size 5, c = 1 gives
    // 2 and 3, and c = 2 gives 4 twice, as 5 would lie past the end. An axis that is not halved
    // gives c twice.
    std::array<int64_t, 2> of(int64_t c) const
    {
        return halved ? std::array<int64_t, 2>{2 * c, std::min(2 * c + 1, size - 1)}
                      : std::array<int64_t, 2>{c, c};
    }
};

// The mean of two finer slices (the same one twice where z is not halved), rounded.
void halveSlices(const uint16_t* a, const uint16_t* b, const AxisPairs& xs, const AxisPairs& ys,
    const std::array<int64_t, 3>& coarse, uint16_t* out)
{
    const size_t width = size_t(xs.size);
    for (int64_t y = 0; y < coarse[1]; ++y) {
        const std::array<int64_t, 2> sy = ys.of(y);
        for (int64_t x = 0; x < coarse[0]; ++x) {
            const std::array<int64_t, 2> sx = xs.of(x);
            // Eight samples are always added, repeated ones included, so dividing by 8 is right
            // whichever axes are halved. Adding 4 first rounds to the nearest, halves up: a sum of
            // 12 gives 16 / 8 = 2. With samples of at most 4095 the sum stays within 32760.
            unsigned sum = 0;
            for (const uint16_t* slice : {a, b})
                for (int64_t j : sy)
                    sum += unsigned(slice[size_t(j) * width + size_t(sx[0])]) +
                        slice[size_t(j) * width + size_t(sx[1])];
            out[size_t(y) * size_t(coarse[0]) + size_t(x)] = uint16_t((sum + 4) / 8);
        }
    }
}

}   // namespace

// The levels being built and what is carried between them. In pairs, waiting and means an index
// stands for the step from that level to the next coarser one, so their entry for the coarsest
// level, where there is one, stays unused; slicesIn counts what each level itself has taken.
struct StoreWriter::Pyramid {
    fs::path target, partial;
    StoreDescription description;
    std::vector<std::unique_ptr<LevelWriter>> levels;
    std::vector<AxisPairs> pairs[3];              // per coarser level, per axis
    std::vector<std::vector<uint16_t>> waiting;   // a finer slice waiting for its partner
    std::vector<int64_t> slicesIn;                // slices each level has taken
    std::vector<std::vector<uint16_t>> means;     // the next level's slice, made of this one's
    bool finished = false;

    // Adds a slice to a level and, when a pair is complete, its mean to the next. Of five slices
    // with z halved, 0 waits, 1 joins it, 2 waits, 3 joins it and 4 is paired with itself, which
    // makes three coarser slices.
    void addTo(size_t level, const uint16_t* given)
    {
        const uint16_t* slice = levels[level]->add(given);
        const int64_t z = slicesIn[level]++;
        if (level + 1 == levels.size())
            return;
        const AxisPairs& zs = pairs[2][level];
        const int64_t finerSlices = zs.size;
        // A slice pairs with the next one where z is halved; the last of an odd axis with itself.
        if (zs.halved && z % 2 == 0 && z + 1 < finerSlices) {
            // Copied, because the slice lies in the level's slab, where the next add may overwrite
            // it.
            waiting[level].assign(slice, slice + levels[level]->sliceVoxels());
            return;
        }
        const uint16_t* first = zs.halved && z % 2 == 1 ? waiting[level].data() : slice;
        const std::array<int64_t, 3>& coarse = levels[level + 1]->description().shape;
        std::vector<uint16_t>& mean = means[level];
        // Each level has a buffer of its own: the call below reads this mean while it fills those
        // of coarser levels.
        mean.resize(size_t(coarse[0]) * size_t(coarse[1]));
        halveSlices(first, slice, pairs[0][level], pairs[1][level], coarse, mean.data());
        addTo(level + 1, mean.data());
    }
};

namespace {

std::array<int64_t, 3> coarserShape(const std::array<int64_t, 3>& shape)
{
    std::array<int64_t, 3> coarse{};
    for (int axis = 0; axis < 3; ++axis)
        coarse[axis] = levelSize(int(shape[axis]), 1);
    return coarse;
}

// Levels until every axis fits one chunk, or none is halved any more.
std::vector<std::array<int64_t, 3>> levelShapes(const std::array<int64_t, 3>& size)
{
    std::vector<std::array<int64_t, 3>> shapes{size};
    while (shapes.size() < zarrMaxLevels) {
        const std::array<int64_t, 3>& last = shapes.back();
        if (*std::max_element(last.begin(), last.end()) <= storeChunkEdge || coarserShape(last) == last)
            break;
        // The coarser shape is computed before push_back may move the storage that last refers to.
        shapes.push_back(coarserShape(last));
    }
    return shapes;
}

}   // namespace

// Makes the partial folder, the group file and each level's folder with its ".zarray" before the
// first slice, so a place that cannot be written to shows before any conversion work.
StoreWriter::StoreWriter(const std::string& path, const StoreDescription& description)
    : pyramid(new Pyramid)
{
    Pyramid& p = *pyramid;
    p.target = fs::path(path);
    // The process id keeps two processes that write the same target out of each other's folder;
    // what an earlier run with the same id left behind is removed first.
    p.partial = fs::path(path + ".partial-" + std::to_string(::getpid()));
    p.description = description;
    std::error_code error;
    fs::remove_all(p.partial, error);
    try {
        fs::create_directories(p.partial);
        writeWholeFile(p.partial / ".zgroup", "{\n    \"zarr_format\": 2\n}");
        const std::vector<std::array<int64_t, 3>> shapes = levelShapes(description.size);
        for (size_t level = 0; level < shapes.size(); ++level) {
            p.levels.push_back(
                std::make_unique<LevelWriter>(p.partial / std::to_string(level), shapes[level]));
            if (level == 0)
                continue;
            // Entry level - 1 describes the step from the finer level to this one. An axis that
            // goes from 5 to 3 gives {true, 5}, one that stays at 1 gives {false, 1}.
            for (int axis = 0; axis < 3; ++axis)
                p.pairs[axis].push_back(
                    {shapes[level][axis] != shapes[level - 1][axis], shapes[level - 1][axis]});
        }
    } catch (const fs::filesystem_error& failure) {
        throw ImportError("Cannot write the store '" + path + "': " + failure.code().message() + ".");
    }
    p.waiting.resize(p.levels.size());
    p.means.resize(p.levels.size());
    p.slicesIn.assign(p.levels.size(), 0);
}

StoreWriter::~StoreWriter()
{
    // The error-code form is used so that a folder that cannot be removed does not throw out of
    // the destructor.
    if (!pyramid->finished) {
        std::error_code error;
        fs::remove_all(pyramid->partial, error);
    }
}

int StoreWriter::levelCount() const { return int(pyramid->levels.size()); }

// Takes size[0] * size[1] samples, x fastest, with the slices in rising z. They are copied before
// this returns, so the caller may reuse its buffer.
void StoreWriter::addSlice(const uint16_t* slice) { pyramid->addTo(0, slice); }

void StoreWriter::finish()
{
    Pyramid& p = *pyramid;
    // A missing slice would leave the last slabs unwritten or a waiting slice without its partner,
    // so the count must match exactly before the store is put in place.
    if (p.slicesIn[0] != p.description.size[2])
        throw ImportError("The store '" + p.target.string() + "' got " + std::to_string(p.slicesIn[0]) +
            " of its " + std::to_string(p.description.size[2]) + " slices.");
    ZarrStore store;
    store.twelveBitSamples = true;
    store.axesKnown = p.description.scan.axesKnown;
    store.windowGiven = p.description.scan.windowKnown;
    store.windowLow = p.description.scan.windowLow;
    store.windowHigh = p.description.scan.windowHigh;
    for (size_t level = 0; level < p.levels.size(); ++level) {
        ZarrLevel entry;
        entry.path = std::to_string(level);
        const std::array<int64_t, 3>& shape = p.levels[level]->description().shape;
        // The spacing is stretched so that each level spans the same physical length. With size 5
        // and spacing 1, a level of 3 voxels gets 5 / 3, about 1.667, and not 2.
        for (int axis = 0; axis < 3; ++axis)
            entry.scale[axis] =
                p.description.spacing[axis] * double(p.description.size[axis]) / double(shape[axis]);
        store.levels.push_back(entry);
    }
    writeWholeFile(p.partial / ".zattrs", zarrMultiscalesText(store, p.target.filename().string()));
    std::error_code error;
    // Whatever stands at the target goes first, because a rename cannot replace a folder that has
    // something in it. The rename then sets error anew, so its outcome alone decides.
    fs::remove_all(p.target, error);
    fs::rename(p.partial, p.target, error);
    if (error)
        throw ImportError(
            "Cannot put the store in place at '" + p.target.string() + "': " + error.message() + ".");
    // Set last: after a failure above, the destructor still removes the partial folder.
    p.finished = true;
}

bool isStoreName(const std::string& path)
{
    // Slashes at the end are dropped and case is ignored, so "scans/head.ZARR/" counts as a store.
    // Only the name is looked at, not whether anything exists there.
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    if (name.size() < 5)
        return false;
    std::string end = name.substr(name.size() - 5);
    std::transform(
        end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return end == ".zarr";
}

namespace {

// The ".dat" header: three little-endian 16-bit sizes.
std::array<int64_t, 3> datSizes(int fd, const std::string& input)
{
    unsigned char header[6];
    if (::read(fd, header, sizeof header) != ssize_t(sizeof header))
        throw ImportError("'" + input + "' is shorter than a volume's header.");
    std::array<int64_t, 3> size{};
    // Put together byte by byte, low byte first, so the machine's own byte order does not matter
    // here: the bytes 44 and 1 give 44 + 256 = 300.
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = int64_t(header[2 * axis]) | int64_t(header[2 * axis + 1]) << 8;
    for (int64_t n : size)
        if (n < 1)
            throw ImportError("'" + input + "' has a size of 0 in its header.");
    return size;
}

// The side file's float as the shortest decimal that reads back as it (0.85, not 0.8500000238).
double shortestDecimal(float value)
{
    // Tries 6, 7 and 8 significant digits and takes the first text that parses back to the same
    // float. If none does, the float's exact value as a double is returned.
    for (int digits = 6; digits < 9; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value)
            return std::strtod(text, nullptr);
    }
    return double(value);
}

// Reads up to bytes into buffer; a file cut short leaves the rest zero, as the volume reader does.
size_t readFully(int fd, char* buffer, size_t bytes)
{
    size_t done = 0;
    // A read may deliver less than asked for, so it goes on from where it stopped; an interrupted
    // one is repeated.
    while (done < bytes) {
        const ssize_t n = ::read(fd, buffer + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The caller uses one buffer for slab after slab, so without this the tail would still show
    // voxels of the previous slab.
    std::memset(buffer + done, 0, bytes - done);
    return done;
}

void finishStore(StoreWriter& writer, const std::string& output, const StoreDescription& description)
{
    endProgressLine();
    writer.finish();
    printLine("- Wrote '" + output + "' (" + sizeText(description.size) + ", " +
        std::to_string(writer.levelCount()) + " levels, spacing " + numberText(description.spacing[0]) +
        " x " + numberText(description.spacing[1]) + " x " + numberText(description.spacing[2]) + ").");
}

}   // namespace

void convertDatToStore(const std::string& input, const std::string& output)
{
    std::string reason;
    const int fd = openRegularFile(input, reason);
    if (fd < 0)
        throw ImportError(reason + ".");
    // Closes the file on each way out, including the exceptions thrown by the header check and the
    // writer.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    StoreDescription description;
    description.size = datSizes(fd, input);
    const VoxelSpacing spacing = readVoxelSpacing(input);
    description.spacing = {
        shortestDecimal(spacing.x), shortestDecimal(spacing.y), shortestDecimal(spacing.z)};
    description.scan = readScanFacts(input);
    StoreWriter writer(output, description);
    const size_t slice = size_t(description.size[0]) * size_t(description.size[1]);
    const int slices = int(description.size[2]);
    const int slab = storeChunkEdge;
    // Holds storeChunkEdge slices and is allocated once; the last slab may fill only part of it,
    // and then only count slices are passed on.
    std::vector<uint16_t> buffer(slice * size_t(slab));
    int shownPercent = -1;
    for (int z = 0; z < slices; z += slab) {
        const int count = std::min(slab, slices - z);
        readFully(fd, reinterpret_cast<char*>(buffer.data()), slice * size_t(count) * sizeof(uint16_t));
        for (int s = 0; s < count; ++s)
            writer.addSlice(buffer.data() + slice * size_t(s));
        // Multiplied in 64 bits before the division, and printed only when the whole percent
        // changes: 64 of 200 slices done is 6400 / 200 = 32.
        const int percent = int(int64_t(z + count) * 100 / slices);
        if (percent != shownPercent)
            printProgress("Converting", shownPercent = percent);
    }
    finishStore(writer, output, description);
}

void writeConvertedStore(const std::string& output, const ConvertedVolume& volume)
{
    StoreDescription description;
    description.size = volume.result.size;
    description.spacing = volume.result.spacing;
    description.scan = scanFactsOf(volume.result);
    StoreWriter writer(output, description);
    const size_t slice = size_t(description.size[0]) * size_t(description.size[1]);
    const int slices = int(description.size[2]);
    int shownPercent = -1;
    for (int z = 0; z < slices; ++z) {
        // The samples lie slice after slice without gaps, so slice z starts at z times the slice's
        // voxel count; the volume is only read and stays with the caller.
        writer.addSlice(volume.samples.get() + slice * size_t(z));
        const int percent = int(int64_t(z + 1) * 100 / slices);
        if (percent != shownPercent)
            printProgress("Converting", shownPercent = percent);
    }
    finishStore(writer, output, description);
}
