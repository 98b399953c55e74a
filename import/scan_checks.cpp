/*
 * Tests a scan's files, claimed sizes and geometry before a reader relies on them. Trouble with
 * files or sizes throws ImportError, a bad spacing is replaced and noted in the scan, and
 * directions that span no volume just return false. The byte counts come from the file's length or
 * from a trial inflation, and checkDataBytes then sets them against the header's claim. No state
 * is kept between calls.
 */
#include "import/console.h"
#include "import/scan_checks.h"

#include "import/scan.h"
#include "files/regular_file.h"
#include "volume/available_memory.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& path) { return "'" + path + "'"; }

// The longest name of one folder entry that the file systems of this system take.
constexpr size_t longestEntryName = NAME_MAX;

// Compares whole path components, so /data/scan2/a.raw is not inside /data/scan although the text
// begins alike. Both paths must be canonical already, or a ".." or a symbolic link would slip
// through.
bool isInside(const fs::path& folder, const fs::path& file)
{
    auto f = folder.begin();
    auto p = file.begin();
    for (; f != folder.end(); ++f, ++p)
        if (p == file.end() || *f != *p)
            return false;
    // The folder itself does not count as a file inside it.
    return p != file.end();
}

// Runs before the path is resolved, since canonical would fail on an overlong part and the file
// would be reported as missing.
void checkEntryNames(const std::string& header, const std::string& name)
{
    for (const fs::path& part : fs::path(name))
        if (part.native().size() > longestEntryName)
            throw ImportError("The file name '" + name.substr(0, 64) + "...' in " + inQuotes(header) +
                " has a part longer than " + std::to_string(longestEntryName) + " characters.");
}

// Inflates from an open descriptor, counting the bytes, until the stream ends or limit is passed.
struct InflateCount {
    uint64_t bytes = 0;
    bool damaged = false;
};

// Keeps nothing of the output: one buffer is overwritten on every pass. The count may pass limit
// by up to one buffer: with a limit of 1000, a stream of a megabyte stops at 262144, which is
// enough to show that it is too long. Input that ends early is not marked damaged; its low count
// tells.
InflateCount countInflated(int fd, uint64_t offset, uint64_t limit)
{
    InflateCount count;
    // Zeroed, so that zlib uses its own allocator and the first pass finds no input and reads
    // some.
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {   // gzip or zlib header
        count.damaged = true;
        return count;
    }
    std::vector<unsigned char> in(1 << 16), out(1 << 18);
    off_t position = off_t(offset);
    int status = Z_OK;
    // At exactly limit the loop goes on, so that a further byte would still be noticed.
    while (count.bytes <= limit) {
        if (stream.avail_in == 0) {
            const ssize_t n = ::pread(fd, in.data(), in.size(), position);
            if (n <= 0)
                break;   // the input ended: a stream without its end is cut short
            position += n;
            stream.next_in = in.data();
            stream.avail_in = unsigned(n);
        }
        stream.next_out = out.data();
        stream.avail_out = unsigned(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        count.bytes += out.size() - stream.avail_out;
        if (status == Z_STREAM_END) {
            // Concatenated members make one stream; anything else after it ends the data.
            if (stream.avail_in == 0 && ::pread(fd, in.data(), 1, position) <= 0)
                break;
            // Input left in the buffer stays there for the next member, and bytes goes on adding
            // up across members.
            if (inflateReset(&stream) != Z_OK)
                break;
            continue;
        }
        // Z_BUF_ERROR only means that no progress was possible; the next pass brings more input or
        // ends the loop.
        if (status != Z_OK && status != Z_BUF_ERROR) {
            count.damaged = true;
            break;
        }
    }
    inflateEnd(&stream);
    return count;
}

}   // namespace

void checkRegularFile(const std::string& path)
{
    std::string reason;
    const int fd = openRegularFile(path, reason);
    if (fd < 0)
        throw ImportError(reason + ".");
    ::close(fd);
}

// Returns the resolved path, with symbolic links followed, so a link in the folder that points
// elsewhere is refused by where it leads.
std::string checkCompanionFile(const std::string& header, const std::string& name)
{
    checkEntryNames(header, name);
    std::error_code error;
    // Made absolute first, because a bare "scan.nhdr" has an empty parent path.
    const fs::path folder = fs::canonical(fs::absolute(header, error).parent_path(), error);
    if (error)
        throw ImportError("The folder of " + inQuotes(header) + " cannot be examined: " + error.message() + ".");
    const fs::path given = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    const fs::path file = fs::canonical(given, error);
    if (error)
        throw ImportError("The data file '" + given.string() + "' of " + inQuotes(header) + " is missing.");
    if (!isInside(folder, file))
        throw ImportError("The data file " + inQuotes(name) + " of " + inQuotes(header) +
            " lies outside the header's folder: only files in that folder or below it are read.");
    std::string reason;
    const int fd = openRegularFile(file.string(), reason);
    if (fd < 0)
        throw ImportError("The data file of " + inQuotes(header) + " cannot be used: " + reason + ".");
    ::close(fd);
    return file.string();
}

// Counts the samples as stored plus two bytes per voxel for a converted copy: 512 x 512 x 100
// values of int16 need 52428800 + 52428800 = 104857600 bytes. The sums are checked for overflow,
// as a wrapped total would look small.
void checkClaimedMemory(const std::string& path, uint64_t claimedBytes, uint64_t voxels)
{
    uint64_t converted = 0, total = 0;
    if (__builtin_mul_overflow(voxels, uint64_t(sizeof(uint16_t)), &converted) ||
        __builtin_add_overflow(claimedBytes, converted, &total) || total > uint64_t(SIZE_MAX))
        throw ImportError("The header of " + inQuotes(path) + " claims more samples than the address space holds.");
    if (!fitsInMemory(size_t(total)))
        throw ImportError("The samples that " + inQuotes(path) + " claims need " + memoryRefusal(size_t(total)) + ".");
}

// 0 for a path that is missing or not a regular file, which checkDataBytes then reports as cut
// short if anything is claimed.
uint64_t fileBytes(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? uint64_t(info.st_size) : 0;
}

uint64_t gzipInflatedBytes(const std::string& path, uint64_t offset, uint64_t limit)
{
    std::string reason;
    const int fd = openRegularFile(path, reason);
    if (fd < 0)
        throw ImportError(reason + ".");
    const InflateCount count = countInflated(fd, offset, limit);
    ::close(fd);
    if (count.damaged)
        throw ImportError("The gzip data of " + inQuotes(path) + " is damaged or not gzip at all.");
    return count.bytes;
}

// Accepts holds from claimed to atMost, both included. A count that stopped early at its limit is
// above atMost when the same limit was passed to both.
void checkDataBytes(const std::string& path, const char* what, uint64_t holds, uint64_t claimed, uint64_t atMost)
{
    if (holds < claimed)
        throw ImportError("The " + std::string(what) + " of " + inQuotes(path) + " is cut short: it holds " +
            std::to_string(holds) + " of the " + std::to_string(claimed) + " bytes its header claims.");
    if (holds > atMost)
        throw ImportError("The " + std::string(what) + " of " + inQuotes(path) + " expands beyond the " +
            std::to_string(atMost) + " bytes its header claims.");
}

// The determinant divided by the three lengths depends on the angles alone, so fine or coarse
// spacing does not matter. Directions (1,0,0), (0,1,0) and (0,1,0.0005) give about 0.0005 and are
// refused.
bool spansSpace(const std::array<Direction, 3>& d)
{
    double lengths = 1.0;
    for (const Direction& v : d) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Written as a negation so that NaN fails too.
        if (!(length > 0.0) || !std::isfinite(length))
            return false;
        lengths *= length;
    }
    const double determinant = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
        d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) + d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
    return std::fabs(determinant) > 1e-3 * lengths;   // about 0.06 degrees from a plane
}

// Repairs single axes first, so that the comparison of all three works on finite, positive
// numbers.
void checkScanSpacing(Scan& scan)
{
    const char* const axisNames[3] = {"first", "second", "third"};
    for (int axis = 0; axis < 3; ++axis) {
        const double spacing = scan.spacing[axis];
        if (std::isfinite(spacing) && spacing > 0.0)
            continue;
        scan.notes.push_back("The spacing along the file's " + std::string(axisNames[axis]) + " axis (" +
            numberText(spacing) + ") is not a positive number: 1 is used.");
        scan.spacing[axis] = 1.0;
    }
    // A replaced axis takes part as 1: 0.00005 x 0.00005 x NaN becomes a ratio of 20000, above the
    // 10000 allowed, and all three are reset. So is 0.5 x 0.5 x 6000, with a ratio of 12000.
    const auto [smallest, largest] = std::minmax({scan.spacing[0], scan.spacing[1], scan.spacing[2]});
    if (smallest >= 1e-6 && largest <= 1e6 && largest <= 1e4 * smallest)
        return;
    scan.notes.push_back("The spacing " + numberText(scan.spacing[0]) + " x " + numberText(scan.spacing[1]) + " x " +
        numberText(scan.spacing[2]) + " is out of all proportion: 1 x 1 x 1 is used.");
    scan.spacing = {1.0, 1.0, 1.0};
}
