// Arbitrary bytes as the ".ini" side file of a volume: the string reader with the keys the
// loader asks for and the spacing made from them, which must be finite and above 0.
#include "volume/ini_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string base = "/dev/shm/kestrane_ini_fuzz_" + std::to_string(getpid());
    static const std::string iniPath = base + ".ini";
    std::ofstream(iniPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    readIniString(iniPath, "DatFile", "oldDat Spacing X", "1.0");
    readIniString(iniPath, "", "", "");
    const VoxelSpacing spacing = readVoxelSpacing(base + ".dat");
    for (float value : {spacing.x, spacing.y, spacing.z})
        if (!std::isfinite(value) || value <= 0.0f) {
            std::fprintf(stderr, "a spacing that is not a positive number: %g\n", value);
            std::abort();
        }
    return 0;
}
