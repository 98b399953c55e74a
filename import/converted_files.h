// The files a conversion leaves: the ".dat" volume (three little-endian 16-bit sizes, then the
// samples, x fastest) and its ".ini" side file with the voxel spacing and what is known of the scan. Both are written under
// temporary names beside their targets and renamed into place only when everything has been
// written, so a failed or interrupted conversion leaves no output behind.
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
    // The temporary name the volume is being written to ("" once committed).
    const std::string& temporaryPath() const { return temporary; }

private:
    std::string target;
    std::string sideTarget;
    std::string temporary;
    std::string sideTemporary;
    std::FILE* file = nullptr;
};

// Removes the temporary files of a conversion in progress; safe to call from a signal handler.
void removeTemporaryFilesNow();
