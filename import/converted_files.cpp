/*
 * Writes the volume and its side file to temporaries and swaps both in at the end. The constructor
 * opens both; writeSizes must come before the writeSamples calls, because they append to one
 * stream; commit writes the side text, gives the temporaries names, closes them and renames them.
 * A step that fails throws ImportError, and removeAll, run by the constructor's error paths and by
 * the destructor, clears what is left. The current names are also kept in two global buffers for
 * removeTemporaryFilesNow, so these serve one conversion at a time.
 */
#include "import/converted_files.h"

#include "import/scan.h"
#include "volume/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// The names of the conversion in progress that removeTemporaryFilesNow removes.
char pendingVolume[4096];
char pendingSide[4096];

// A path of 4095 characters still fits with its terminating zero. A longer one empties the slot,
// since a cut name could belong to another file.
void remember(char (&slot)[4096], const std::string& path)
{
    if (path.size() < sizeof slot)
        std::memcpy(slot, path.c_str(), path.size() + 1);
    else
        slot[0] = '\0';
}

// Reads errno, so it has to be called before another library call can change it.
std::string reason(const std::string& what, const std::string& path)
{
    return what + " '" + path + "': " + std::strerror(errno) + ".";
}

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name such as "head.dat" has no parent path; its folder is the current one.
    return folder.empty() ? "." : folder;
}

// A file in path's folder, unnamed where the file system can, else under a unique name beside
// path; readable as the user's umask allows (mkstemp alone would make it private).
ConvertedFiles::Temporary createTemporary(const std::string& path)
{
    ConvertedFiles::Temporary temporary;
    temporary.fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (temporary.fd >= 0)
        return temporary;
    // With these errors a named file would fail as well. Other errors, such as a file system
    // without O_TMPFILE, go on to mkostemp.
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS)
        throw ImportError(reason("Cannot create a file beside", path));
    std::vector<char> pattern(path.begin(), path.end());
    const char suffix[] = ".partXXXXXX";
    // sizeof counts the terminating zero, which mkostemp needs at the end of its pattern.
    pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
    temporary.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (temporary.fd < 0)
        throw ImportError(reason("Cannot create a file beside", path));
    temporary.name = pattern.data();
    // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(temporary.fd, 0666 & ~mask);
    return temporary;
}

std::string uniqueNameBeside(const std::string& path, const char* kind)
{
    static std::minstd_rand random(std::random_device{}());
    return path + kind + std::to_string(random() % 1000000);
}

// Gives an unnamed temporary a unique name beside path.
void nameTemporary(ConvertedFiles::Temporary& temporary, const std::string& path)
{
    if (!temporary.name.empty())
        return;
    const std::string self = "/proc/self/fd/" + std::to_string(temporary.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = uniqueNameBeside(path, ".part");
        // The /proc entry is a symbolic link to the open file, so linkat has to follow it. It does
        // not replace an existing name: a taken one gives EEXIST and another try.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary.name = name;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw ImportError(reason("Cannot create a file beside", path));
}

// Unlinks a name of ours; where the folder no longer lets us, at least its bytes go.
void removeName(std::string& name)
{
    if (name.empty())
        return;
    if (::unlink(name.c_str()) != 0 && errno != ENOENT)
        ::truncate(name.c_str(), 0);
    name.clear();
}

void closeTemporary(ConvertedFiles::Temporary& temporary, const std::string& shownName)
{
    const int fd = temporary.fd;
    // Cleared before the result of close is looked at, so that removeAll does not close the
    // descriptor a second time after a failure.
    temporary.fd = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw ImportError(reason("Cannot write", shownName));
}

void writeAll(int fd, const std::string& text, const std::string& shownName)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw ImportError(reason("Cannot write", shownName));
        // write may take fewer bytes than asked for; the next round goes on behind them.
        done += size_t(n);
    }
}

// A second name for an existing file, so that it can be put back; "" when there is none.
std::string keepEarlier(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return "";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = uniqueNameBeside(path, ".earlier");
        if (::link(path.c_str(), name.c_str()) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    throw ImportError(reason("Cannot keep the earlier volume", path));
}

}   // namespace

void removeTemporaryFilesNow()
{
    if (pendingVolume[0] != '\0')
        unlink(pendingVolume);
    if (pendingSide[0] != '\0')
        unlink(pendingSide);
}

ConvertedFiles::ConvertedFiles(const std::string& datPath)
    : target(datPath)
    , sideTarget(std::filesystem::path(datPath).replace_extension(".ini").string())
{
    volume = createTemporary(target);
    remember(pendingVolume, volume.name);
    try {
        side = createTemporary(sideTarget);
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the volume's temporary has
        // to be removed here.
        removeAll();
        throw;
    }
    remember(pendingSide, side.name);
    file = fdopen(volume.fd, "wb");
    if (file == nullptr) {
        // Built before removeAll, whose calls may change errno.
        const std::string failure = reason("Cannot write", target);
        removeAll();
        throw ImportError(failure);
    }
}

ConvertedFiles::~ConvertedFiles() { removeAll(); }

void ConvertedFiles::removeAll()
{
    if (file != nullptr) {
        // fclose also closes volume.fd, which the stream took over; the loop below must not close
        // it again.
        std::fclose(file);
        file = nullptr;
        volume.fd = -1;
    }
    for (Temporary* temporary : {&volume, &side}) {
        if (temporary->fd >= 0)
            ::close(temporary->fd);
        temporary->fd = -1;
        removeName(temporary->name);
    }
    removeName(earlierVolume);
    pendingVolume[0] = pendingSide[0] = '\0';
}

void ConvertedFiles::writeSizes(const std::array<int64_t, 3>& size)
{
    unsigned char header[6];
    for (int axis = 0; axis < 3; ++axis) {
        // Low byte first: 512 = 0x0200 is written as 0x00, 0x02.
        header[2 * axis] = static_cast<unsigned char>(size[axis] & 0xff);
        header[2 * axis + 1] = static_cast<unsigned char>((size[axis] >> 8) & 0xff);
    }
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header)
        throw ImportError(reason("Cannot write", target));
}

void ConvertedFiles::writeSamples(const uint16_t* samples, size_t count)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    std::vector<uint16_t> swapped(samples, samples + count);
    for (uint16_t& s : swapped)
        s = uint16_t((s >> 8) | (s << 8));
    samples = swapped.data();
#endif
    if (std::fwrite(samples, sizeof(uint16_t), count, file) != count)
        throw ImportError(reason("Cannot write", target));
}

void ConvertedFiles::commit(const std::array<double, 3>& spacing, const ScanFacts& facts)
{
    // Brings out a full disk while the target is still untouched.
    if (std::fflush(file) != 0 || std::ferror(file) != 0)
        throw ImportError(reason("Cannot write", target));
    VoxelSpacing voxel;
    voxel.x = float(spacing[0]);
    voxel.y = float(spacing[1]);
    voxel.z = float(spacing[2]);
    writeAll(side.fd, voxelSpacingText(voxel) + scanFactsText(facts), sideTarget);
    // Has to precede fclose: an unnamed file vanishes with its last descriptor, and its /proc
    // entry with it.
    nameTemporary(volume, target);
    remember(pendingVolume, volume.name);
    nameTemporary(side, sideTarget);
    remember(pendingSide, side.name);
    const bool failed = std::fclose(file) != 0;
    file = nullptr;
    volume.fd = -1;
    if (failed)
        throw ImportError(reason("Cannot write", target));
    closeTemporary(side, sideTarget);
    earlierVolume = keepEarlier(target);
    if (std::rename(volume.name.c_str(), target.c_str()) != 0)
        throw ImportError(reason("Cannot rename the volume to", target));
    volume.name.clear();
    if (std::rename(side.name.c_str(), sideTarget.c_str()) != 0) {
        const std::string failure = reason("Cannot rename the side file to", sideTarget);
        // Back to the earlier pair: its volume, or none when there was none.
        if (!earlierVolume.empty() && std::rename(earlierVolume.c_str(), target.c_str()) == 0)
            earlierVolume.clear();
        else if (earlierVolume.empty())
            ::unlink(target.c_str());
        throw ImportError(failure);
    }
    side.name.clear();
    // Both new files are in place; the second name of the old volume is no longer needed.
    removeName(earlierVolume);
    pendingVolume[0] = pendingSide[0] = '\0';
}
