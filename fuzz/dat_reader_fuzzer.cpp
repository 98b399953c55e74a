// Arbitrary bytes as a ".dat" volume file. Volumes above 4096 voxels are
// refused through the size check (as the driver's texture limit refuses them in the program),
// which keeps every run small. A load must give exactly sizeX * sizeY * sizeZ samples in
// 0 .. 1; a refusal must leave the earlier volume exactly as it was.
#include "volume/texels.h"
#include "volume/volume.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t maxVoxels = 1u << 12;

std::string refuseLarge(int x, int y, int z)
{
    return size_t(x) * size_t(y) * size_t(z) > maxVoxels ? "too large for the fuzzer" : "";
}

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/dev/shm/kestrane_dat_fuzz_" + std::to_string(getpid()) + ".dat";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    Volume volume;
    volume.samples.assign(8, unorm16(0.25f));
    volume.sizeX = volume.sizeY = volume.sizeZ = 2;
    std::string error;
    if (!readVolumeFile(path, volume, &error, refuseLarge)) {
        if (error.empty())
            fail("a refusal without a reason");
        if (volume.sizeX != 2 || volume.sizeY != 2 || volume.sizeZ != 2 || volume.samples.size() != 8 ||
            volume.samples[7] != unorm16(0.25f))
            fail("a refused file changed the volume");
        return 0;
    }
    const size_t count = size_t(volume.sizeX) * size_t(volume.sizeY) * size_t(volume.sizeZ);
    if (volume.samples.size() != count || count > maxVoxels)
        fail("the sample count does not match the sizes");
    static const std::vector<bool> sampleTexels = [] {
        std::vector<bool> made(65536, false);
        for (unsigned s = 0; s < 4096; ++s)
            made[texelOfSample(s)] = true;
        return made;
    }();
    for (uint16_t texel : volume.samples)
        if (!sampleTexels[texel])
            fail("a texel that no 12-bit sample makes");
    return 0;
}
