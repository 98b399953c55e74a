// What the three scan-reader targets share: each input becomes a file in a private folder of
// /dev/shm, the reader runs in this process (not in a child: the fuzzer is to see the
// library's faults), and a scan that it accepts gets its upright axis order. The mapping to
// 12 bits is left out: its histograms cost more than the read of a small file, and it sees
// only what the readers hand over. Refusals are ImportErrors; anything else is a finding.
#pragma once

#include "import/conversion.h"
#include "import/scan_reader.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string fuzzFolder(const char* kind)
{
    const std::string folder = "/dev/shm/kestrane_" + std::string(kind) + "_fuzz_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    return folder;
}

inline void writeFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void readAndPlan(const ScanReader& reader, const std::string& path)
{
    try {
        planConversion(reader.read(path, ScanChoice()));
    } catch (const ImportError&) {
    }
}
