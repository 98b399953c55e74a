#include "tools/noisy_head.h"

#include "tools/volume_shapes.h"
#include "volume/slice_worker.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// The benchmark's head: 301 x 370 x 316 voxels of 0.9 x 0.75 x 0.85.
constexpr int referenceSize[3] = {301, 370, 316};
constexpr double referenceSpacing[3] = {0.9, 0.75, 0.85};

// Up to 48 (of 4095) per voxel, as a scanner leaves in the air around a head; a hash of the
// voxel's index, so that slices made on any thread in any order give the same file.
uint16_t noiseAt(uint64_t index)
{
    uint64_t h = index * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return uint16_t(h % 49u);
}

// Slice z as little-endian bytes: the head over [-1, 1]^3 with the edges a voxel wide, plus noise.
void makeSlice(int sizeX, int sizeY, int sizeZ, int z, std::vector<unsigned char>& bytes)
{
    bytes.resize(size_t(2) * sizeX * sizeY);
    const double voxel = 2.0 / std::max({sizeX, sizeY, sizeZ});
    const double pz = (z + 0.5) / sizeZ * 2.0 - 1.0;
    size_t i = 0;
    for (int y = 0; y < sizeY; ++y) {
        const double py = (y + 0.5) / sizeY * 2.0 - 1.0;
        for (int x = 0; x < sizeX; ++x, i += 2) {
            const double px = (x + 0.5) / sizeX * 2.0 - 1.0;
            const uint64_t index = uint64_t(x) + uint64_t(sizeX) * (uint64_t(y) + uint64_t(sizeY) * uint64_t(z));
            const double head = demoHeadDensity(px, py, pz, voxel);
            const uint16_t sample = uint16_t(std::min(4095.0, head + 0.5) + noiseAt(index));
            const uint16_t clamped = std::min<uint16_t>(sample, 4095);
            bytes[i] = uint8_t(clamped & 0xff);
            bytes[i + 1] = uint8_t(clamped >> 8);
        }
    }
}

// The sparse head: the noise-free head over the middle half of each axis, empty air around it.
// Samples outside the head's reach (demoHeadHalfWidth) are 0 without being worked out, so that
// a 64 GiB field is made in minutes and most of its chunks are never written.
void makeSparseSlice(int sizeX, int sizeY, int sizeZ, int z, std::vector<unsigned char>& bytes)
{
    bytes.assign(size_t(2) * sizeX * sizeY, 0);
    const double voxel = 4.0 / std::max({sizeX, sizeY, sizeZ});   // the head spans half the field
    const double pz = ((z + 0.5) / sizeZ * 2.0 - 1.0) * 2.0;
    for (int y = 0; y < sizeY; ++y) {
        const double py = ((y + 0.5) / sizeY * 2.0 - 1.0) * 2.0;
        const double halfWidth = demoHeadHalfWidth(py, pz, voxel);
        if (halfWidth < 0.0)
            continue;
        // The voxels whose centres px = ((x + 0.5) / sizeX * 2 - 1) * 2 lie within it.
        const int first = std::max(0, int(std::floor((1.0 - halfWidth / 2.0) / 2.0 * sizeX - 0.5)));
        const int last = std::min(sizeX - 1, int(std::ceil((1.0 + halfWidth / 2.0) / 2.0 * sizeX - 0.5)));
        for (int x = first; x <= last; ++x) {
            const double px = ((x + 0.5) / sizeX * 2.0 - 1.0) * 2.0;
            const double head = demoHeadDensity(px, py, pz, voxel);
            const uint16_t sample = uint16_t(std::min(4095.0, head + 0.5));
            const size_t i = 2 * (size_t(y) * size_t(sizeX) + size_t(x));
            bytes[i] = uint8_t(sample & 0xff);
            bytes[i + 1] = uint8_t(sample >> 8);
        }
    }
}

// Slices are made on all cores and taken in order, a window of them in memory at once.
bool makeHeadSlices(int sizeX, int sizeY, int sizeZ,
    void (*makeSlice)(int, int, int, int, std::vector<unsigned char>&),
    const std::function<bool(const std::vector<unsigned char>&)>& take)
{
    bool taken = true;
    const int window = std::min(sizeZ, int(2 * std::max(1u, std::thread::hardware_concurrency())));
    std::vector<std::vector<unsigned char>> slots(static_cast<size_t>(window));
    SlicePipeline slices(
        sizeZ, size_t(sizeX) * size_t(sizeY) * size_t(sizeZ),
        [&](int z) { makeSlice(sizeX, sizeY, sizeZ, z, slots[size_t(z % window)]); }, window);
    slices.drain([&](int z) { taken = taken && take(slots[size_t(z % window)]); });
    return taken;
}

bool writeSpacing(const std::string& path, const int size[3])
{
    std::ofstream ini(std::filesystem::path(path).replace_extension(".ini"));
    ini << "[DatFile]\n";
    const char axis[3] = {'X', 'Y', 'Z'};
    const std::array<double, 3> spacing = noisyHeadSpacing(size[0], size[1], size[2]);
    for (int a = 0; a < 3; ++a)
        ini << "oldDat Spacing " << axis[a] << "=" << spacing[size_t(a)] << "\n";
    return bool(ini);
}

}   // namespace

std::array<double, 3> noisyHeadSpacing(int sizeX, int sizeY, int sizeZ)
{
    const int size[3] = {sizeX, sizeY, sizeZ};
    std::array<double, 3> spacing{};
    for (int a = 0; a < 3; ++a)
        spacing[size_t(a)] = referenceSpacing[a] * referenceSize[a] / size[a];
    return spacing;
}

bool makeNoisyHead(int sizeX, int sizeY, int sizeZ, const std::function<bool(const std::vector<unsigned char>&)>& take,
    HeadKind kind)
{
    return makeHeadSlices(sizeX, sizeY, sizeZ, kind == HeadKind::Sparse ? makeSparseSlice : makeSlice, take);
}

bool writeNoisyHead(const std::string& path, int sizeX, int sizeY, int sizeZ, std::string* error, HeadKind kind)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr;
    const unsigned char header[6] = {uint8_t(sizeX), uint8_t(sizeX >> 8), uint8_t(sizeY), uint8_t(sizeY >> 8),
        uint8_t(sizeZ), uint8_t(sizeZ >> 8)};
    written = written && std::fwrite(header, 1, 6, file) == 6;
    written = written && makeNoisyHead(sizeX, sizeY, sizeZ, [&](const std::vector<unsigned char>& slice) {
        return std::fwrite(slice.data(), 1, slice.size(), file) == slice.size();
    }, kind);
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    const int size[3] = {sizeX, sizeY, sizeZ};
    written = written && writeSpacing(path, size);
    if (!written && error != nullptr)
        *error = "cannot write '" + path + "': " + std::strerror(errno);
    return written;
}
