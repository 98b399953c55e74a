// Synthetic volumes as ".dat" files: the demo head that the run command opens, and simple
// shapes that tests and benchmarks load. Samples are raw 12-bit values (0 to 4095), x fastest,
// then y, then z; reading them back is the volume module's job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class VolumeShape {
    Demo,       // a head: skin, skull with eye sockets, folded brain, ventricles, inner blobs
    Ball,       // 4095 within 0.4 * the smallest size of the centre, 0 outside
    Ramp,       // round(4095 * x / (sizeX - 1)) along x
    HalfBox,    // 4095 for x < sizeX / 2, 0 elsewhere
    Constant,   // 2048 everywhere
};

// "demo", "ball", "ramp", "halfbox", "constant"; false for anything else.
bool parseVolumeShape(const std::string& name, VolumeShape& shape);

// The demo head's density (0 to 4095) at a point of [-1, 1]^3, with blurred edges of the
// width voxel: the face towards -y, the top of the head towards +z, the dense blob at +x.
double demoHeadDensity(double x, double y, double z, double voxel);

// Half the width along x of the row at (y, z) outside which that density is 0 within half a
// grey level (|x| beyond it); negative where the whole row is.
double demoHeadHalfWidth(double y, double z, double voxel);

std::vector<uint16_t> makeVolumeShape(VolumeShape shape, int sizeX, int sizeY, int sizeZ);

// The header with the given sizes, then exactly the samples given: fewer or more than the
// header announces make short or over-long fixture files.
bool writeDatFile(const std::string& path, int sizeX, int sizeY, int sizeZ,
    const std::vector<uint16_t>& samples, std::string* error = nullptr);

bool writeShapeFile(const std::string& path, VolumeShape shape, int sizeX, int sizeY, int sizeZ,
    std::string* error = nullptr);
