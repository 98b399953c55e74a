// The files a conversion leaves: the ".dat" volume (three little-endian 16-bit sizes, then the
// samples, x fastest) and its ".ini" side file with the voxel spacing and what is known of the
// scan. Both are created before anything is written, as unnamed files in the target's folder
// where the file system has them (so that nothing is left behind whatever fails, a folder
// turned read-only included), and get names only when everything has been written. The volume
// is renamed into place first and then its side file; when the second rename fails, the earlier
// volume (kept as a hard link meanwhile) is put back, so no mixed pair is ever left.
#pragma once

#include "volume/ini_file.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

class ConvertedFiles {
public:
    explicit ConvertedFiles(const std::string& datPath);
    ~ConvertedFiles();   // removes whatever was not committed
    ConvertedFiles(const ConvertedFiles&) = delete;
    ConvertedFiles& operator=(const ConvertedFiles&) = delete;

    void writeSizes(const std::array<int64_t, 3>& size);
    void writeSamples(const uint16_t* samples, size_t count);   // host order in, little-endian out
    // Writes the side file and renames both into place; throws ImportError on any failure.
    void commit(const std::array<double, 3>& spacing, const ScanFacts& facts);

    const std::string& datPath() const { return target; }
    const std::string& iniPath() const { return sideTarget; }

    // A file being written: its descriptor, and its name once it has one ("" while unnamed).
    struct Temporary {
        int fd = -1;
        std::string name;
    };

private:
    void removeAll();
    std::string target;
    std::string sideTarget;
    Temporary volume;
    Temporary side;
    std::string earlierVolume;   // a second name of the volume being replaced, during commit
    std::FILE* file = nullptr;
};

// Removes the temporary files of a conversion in progress; safe to call from a signal handler.
void removeTemporaryFilesNow();
