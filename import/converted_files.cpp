#include "import/converted_files.h"

#include "import/scan.h"
#include "volume/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <vector>

namespace {

// The temporary names of the conversion in progress, for removeTemporaryFilesNow.
char pendingVolume[4096];
char pendingSide[4096];

void remember(char (&slot)[4096], const std::string& path)
{
    if (path.size() < sizeof slot)
        std::memcpy(slot, path.c_str(), path.size() + 1);
}

std::string reason(const std::string& what, const std::string& path)
{
    return what + " '" + path + "': " + std::strerror(errno) + ".";
}

// A new file beside path with a unique name, readable as the user's umask allows (mkstemp
// alone would make it private).
std::FILE* createTemporary(const std::string& path, std::string& name)
{
    std::vector<char> pattern(path.begin(), path.end());
    const char suffix[] = ".partXXXXXX";
    pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        throw ImportError(reason("Cannot create a file beside", path));
    name = pattern.data();
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        std::remove(name.c_str());
        throw ImportError(reason("Cannot write", name));
    }
    return file;
}

void closeChecked(std::FILE*& file, const std::string& name)
{
    bool failed = std::ferror(file) != 0;
    failed = std::fclose(file) != 0 || failed;
    file = nullptr;
    if (failed)
        throw ImportError(reason("Cannot write", name));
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
    file = createTemporary(target, temporary);
    remember(pendingVolume, temporary);
}

ConvertedFiles::~ConvertedFiles()
{
    if (file != nullptr)
        std::fclose(file);
    if (!temporary.empty())
        std::remove(temporary.c_str());
    if (!sideTemporary.empty())
        std::remove(sideTemporary.c_str());
    pendingVolume[0] = pendingSide[0] = '\0';
}

void ConvertedFiles::writeSizes(const std::array<int64_t, 3>& size)
{
    unsigned char header[6];
    for (int axis = 0; axis < 3; ++axis) {
        header[2 * axis] = static_cast<unsigned char>(size[axis] & 0xff);
        header[2 * axis + 1] = static_cast<unsigned char>((size[axis] >> 8) & 0xff);
    }
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header)
        throw ImportError(reason("Cannot write", temporary));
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
        throw ImportError(reason("Cannot write", temporary));
}

void ConvertedFiles::commit(const std::array<double, 3>& spacing, const ScanFacts& facts)
{
    closeChecked(file, temporary);
    std::FILE* side = createTemporary(sideTarget, sideTemporary);
    remember(pendingSide, sideTemporary);
    VoxelSpacing voxel;
    voxel.x = float(spacing[0]);
    voxel.y = float(spacing[1]);
    voxel.z = float(spacing[2]);
    const std::string text = voxelSpacingText(voxel) + scanFactsText(facts);
    std::fwrite(text.data(), 1, text.size(), side);
    closeChecked(side, sideTemporary);
    // The volume last: a side file without its volume is harmless, the reverse would lose the spacing.
    if (std::rename(sideTemporary.c_str(), sideTarget.c_str()) != 0)
        throw ImportError(reason("Cannot rename the side file to", sideTarget));
    sideTemporary.clear();
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        throw ImportError(reason("Cannot rename the volume to", target));
    temporary.clear();
    pendingVolume[0] = pendingSide[0] = '\0';
}
