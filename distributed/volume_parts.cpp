/*
 * Cuts a volume into slabs along z and reads one rank's slab from a ".dat" file. The 6-byte header
 * gives the three sizes, partLayout and partOfRank turn the z size into a range of held slices,
 * and readHeldSlices reads that range in one run. The layout depends on nothing but the z size and
 * the rank count, so ranks agree on it without exchanging messages.
 */
#include "distributed/volume_parts.h"

#include "files/regular_file.h"
#include "volume/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

constexpr int headerBytes = 6;

// Rounds up, so a shorter last slab counts too: 10 slices in slabs of 4 give 3.
int slabCount(int sizeZ, int voxels) { return (sizeZ + voxels - 1) / voxels; }

// Reads up to count bytes at offset; the bytes read, or -1 with errno set.
long long readAt(int descriptor, void* into, size_t count, off_t offset)
{
    // pread may return fewer bytes than asked for, so the loop goes on until count is reached or
    // the file ends; a short result therefore means end of file.
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(descriptor, static_cast<char*>(into) + done, count - done, offset + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += size_t(got);
    }
    return static_cast<long long>(done);
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd(fd)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    // A copy would close the same descriptor twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

// Reads errno, so it must be called before anything else can change it.
std::string systemReason(const std::string& what, const std::string& path)
{
    return what + " '" + path + "': " + std::strerror(errno);
}

bool readHeader(int descriptor, const std::string& path, PreparedSamples& samples, int& sizeZ, std::string& error)
{
    unsigned char header[headerBytes];
    const long long got = readAt(descriptor, header, sizeof header, 0);
    if (got < 0) {
        error = systemReason("Cannot read", path);
        return false;
    }
    if (got < headerBytes) {
        error = "The file '" + path + "' is shorter than its 6-byte header (" + std::to_string(got) + " bytes).";
        return false;
    }
    // Sizes are 16-bit with the low byte first: bytes 0x2c 0x01 give 44 + 256 = 300.
    samples.sizeX = header[0] | (header[1] << 8);
    samples.sizeY = header[2] | (header[3] << 8);
    sizeZ = header[4] | (header[5] << 8);
    if (samples.sizeX < 2 || samples.sizeY < 2 || sizeZ < 2) {
        error = "The volume size " + std::to_string(samples.sizeX) + " x " + std::to_string(samples.sizeY) + " x " +
            std::to_string(sizeZ) + " is not supported: every axis needs at least 2 samples.";
        return false;
    }
    return true;
}

bool readHeldSlices(int descriptor, const std::string& path, PartRead& read, std::string& error)
{
    PreparedSamples& samples = read.samples;
    const size_t slice = size_t(samples.sizeX) * size_t(samples.sizeY);
    const size_t count = slice * size_t(samples.sizeZ);
    try {
        samples.samples.reset(new uint16_t[std::max<size_t>(count, 1)]);
    } catch (const std::bad_alloc&) {
        error = "Not enough memory for the " + std::to_string(count) + " voxels of this rank's part.";
        return false;
    }
    // Slices of 100 x 100 with firstHeld 30 start at byte 6 + 20000 * 30 = 600006. The product is
    // taken in off_t, since an int could overflow on large volumes.
    const off_t offset = headerBytes + off_t(slice * sizeof(uint16_t)) * read.part.firstHeld;
    const long long got = readAt(descriptor, samples.samples.get(), count * sizeof(uint16_t), offset);
    if (got < 0) {
        error = systemReason("Cannot read", path);
        return false;
    }
    read.bytesRead += std::uint64_t(got);
    // An odd last byte is no whole sample: 7 bytes give 3 samples, and the fill below overwrites
    // the half one. The fill is needed because new left the array uninitialised.
    const size_t whole = size_t(got) / sizeof(uint16_t);
    std::fill(samples.samples.get() + whole, samples.samples.get() + count, uint16_t(0));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // The file's samples have their low byte first, so a big-endian host swaps them.
    for (size_t i = 0; i < whole; ++i)
        samples.samples[i] = uint16_t((samples.samples[i] >> 8) | (samples.samples[i] << 8));
#endif
    return true;
}

}   // namespace

SlabLayout partLayout(int sizeZ, int ranks)
{
    SlabLayout layout;
    layout.axis = 2;
    layout.volumeVoxels = sizeZ;
    layout.voxels = sizeZ;
    if (ranks <= 1 || sizeZ < 2 * slabOverlap)
        return layout;
    // The division rounds up so that the slabs never outnumber the ranks. 100 slices on 3 ranks
    // give 34 each, the last slab keeping 32.
    int voxels = std::max((sizeZ + ranks - 1) / ranks, slabOverlap);
    voxels += voxels % 2;
    // Widens the slabs until the last one has slabOverlap slices or just one slab is left. If the
    // overlap were 4, 50 slices on 7 ranks would start at 8 with 2 left over, then settle at 10:
    // five slabs, and two ranks without a part.
    while (slabCount(sizeZ, voxels) > 1 && sizeZ - (slabCount(sizeZ, voxels) - 1) * voxels < slabOverlap)
        voxels += 2;
    layout.count = slabCount(sizeZ, voxels);
    layout.voxels = layout.count > 1 ? voxels : sizeZ;
    return layout;
}

VolumePart partOfRank(const SlabLayout& layout, int rank)
{
    VolumePart part;
    if (rank < 0 || rank >= layout.count)
        return part;
    part.firstOwn = rank * layout.voxels;
    // The last slab ends with the volume, not at a multiple of the slab size.
    part.endOwn = rank + 1 == layout.count ? layout.volumeVoxels : (rank + 1) * layout.voxels;
    part.firstHeld = layout.firstHeld(rank);
    part.endHeld = part.firstHeld + layout.heldCount(rank);
    return part;
}

bool readVolumePart(const std::string& path, int rank, int ranks, PartRead& read, std::string& error)
{
    read = PartRead();
    std::string reason;
    const Descriptor file(openRegularFile(path, reason));
    if (file.get() < 0) {
        error = reason;
        return false;
    }
    if (!readHeader(file.get(), path, read.samples, read.volumeSizeZ, error))
        return false;
    read.bytesRead = headerBytes;
    read.layout = partLayout(read.volumeSizeZ, ranks);
    read.part = partOfRank(read.layout, rank);
    // Set before readHeldSlices, which sizes its buffer from it; 0 for an empty part.
    read.samples.sizeZ = read.part.endHeld - read.part.firstHeld;
    const VoxelSpacing spacing = readVoxelSpacing(path);
    read.samples.spacingX = spacing.x;
    read.samples.spacingY = spacing.y;
    read.samples.spacingZ = spacing.z;
    read.samples.scan = readScanFacts(path);
    return read.part.empty() || readHeldSlices(file.get(), path, read, error);
}
