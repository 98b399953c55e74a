#include "tools/volume_shapes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

bool parseVolumeShape(const std::string& name, VolumeShape& shape)
{
    static const struct {
        const char* name;
        VolumeShape shape;
    } names[] = {{"demo", VolumeShape::Demo}, {"ball", VolumeShape::Ball}, {"ramp", VolumeShape::Ramp},
        {"halfbox", VolumeShape::HalfBox}, {"constant", VolumeShape::Constant}};
    for (const auto& entry : names) {
        if (name == entry.name) {
            shape = entry.shape;
            return true;
        }
    }
    return false;
}

namespace {

struct Point {
    double x, y, z;
};

// Coverage of a layer whose boundary is at signed distance d (negative inside): an edge
// blurred like a scanner's, a Gaussian of one voxel. A sharper edge (a one-voxel linear
// ramp) is not band-limited for the grid: its gradients then depend on where the surface
// crosses each voxel, which shows as terrace rings on every lit surface.
double coverage(double d, double blur) { return 0.5 * std::erfc(d / (blur * std::sqrt(2.0))); }

// Approximate signed distance to an ellipsoid, in the units of p.
double ellipsoid(Point p, Point centre, Point radii)
{
    double dx = (p.x - centre.x) / radii.x;
    double dy = (p.y - centre.y) / radii.y;
    double dz = (p.z - centre.z) / radii.z;
    double smallest = std::min({radii.x, radii.y, radii.z});
    return (std::sqrt(dx * dx + dy * dy + dz * dz) - 1.0) * smallest;
}

// The head's outer parts: the skin, and the spine that leaves it at the bottom.
constexpr Point skinRadii{0.80, 0.92, 0.88};
constexpr Point spineCentre{0.0, 0.0, -0.95}, spineRadii{0.10, 0.10, 0.30};

// Half the width along x of an ellipsoid centred on x = 0, grown by a share of its radii, at
// (y, z); negative where the row misses it.
double halfWidthOf(Point centre, Point radii, double grown, double y, double z)
{
    const double ry = (y - centre.y) / radii.y, rz = (z - centre.z) / radii.z;
    const double left = (1.0 + grown) * (1.0 + grown) - ry * ry - rz * rz;
    return left > 0.0 ? radii.x * std::sqrt(left) : -1.0;
}

double demoDensity(Point p, double voxel)
{
    const Point head{0.0, 0.0, 0.0};
    double density = 0.0;
    auto layer = [&](double distance, double value, double blur) {
        density += (value - density) * coverage(distance, blur);
    };
    layer(ellipsoid(p, head, skinRadii), 900.0, voxel);               // skin
    double skull = std::max(ellipsoid(p, head, {0.74, 0.86, 0.82}),   // outer table
        -ellipsoid(p, head, {0.66, 0.78, 0.74}));                     // inner table
    for (double side : {-0.28, 0.28})                                 // eye sockets
        skull = std::max(skull, -ellipsoid(p, {side, -0.72, 0.10}, {0.17, 0.20, 0.15}));
    skull = std::max(skull, -ellipsoid(p, {0.0, 0.1, -0.8}, {0.16, 0.16, 0.2}));   // foramen
    layer(skull, 3400.0, voxel);
    // Brain: folded cortex around a denser, smoothly blurred core of white matter.
    double folds = std::sin(11.0 * p.x) * std::sin(13.0 * p.y) * std::sin(9.0 * p.z);
    layer(ellipsoid(p, head, {0.64, 0.76, 0.72}), 1400.0 + 300.0 * folds, voxel);
    layer(ellipsoid(p, {0.0, 0.05, 0.05}, {0.42, 0.52, 0.45}), 1750.0, 0.08);
    for (double side : {-0.14, 0.14})   // ventricles
        layer(ellipsoid(p, {side, 0.05, 0.12}, {0.08, 0.26, 0.12}), 350.0, voxel);
    // Inner blobs of different densities and sharpness.
    layer(ellipsoid(p, {0.30, -0.25, 0.34}, {0.12, 0.12, 0.12}), 2700.0, voxel);    // dense
    layer(ellipsoid(p, {-0.32, -0.05, -0.22}, {0.14, 0.11, 0.10}), 2300.0, 0.04);   // diffuse
    layer(ellipsoid(p, {0.18, 0.38, -0.12}, {0.09, 0.09, 0.09}), 650.0, voxel);     // cyst
    layer(ellipsoid(p, {-0.22, 0.30, 0.40}, {0.05, 0.05, 0.05}), 4095.0, voxel);    // calcified
    layer(ellipsoid(p, spineCentre, spineRadii), 3000.0, voxel);                  // spine
    return density;
}

uint16_t toSample(double value) { return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0, 4095.0))); }

// Centre of voxel i of n in [-1, 1].
double normalised(int i, int n) { return (i + 0.5) / n * 2.0 - 1.0; }

uint16_t sampleOf(VolumeShape shape, int x, int y, int z, int sizeX, int sizeY, int sizeZ)
{
    switch (shape) {
    case VolumeShape::Demo: {
        double voxel = 2.0 / std::max({sizeX, sizeY, sizeZ});
        Point p{normalised(x, sizeX), normalised(y, sizeY), normalised(z, sizeZ)};
        return toSample(demoDensity(p, voxel));
    }
    case VolumeShape::Ball: {
        double dx = x - (sizeX - 1) * 0.5, dy = y - (sizeY - 1) * 0.5, dz = z - (sizeZ - 1) * 0.5;
        double radius = 0.4 * std::min({sizeX, sizeY, sizeZ});
        return dx * dx + dy * dy + dz * dz <= radius * radius ? 4095 : 0;
    }
    case VolumeShape::Ramp:
        return sizeX < 2 ? 0 : toSample(4095.0 * x / (sizeX - 1));
    case VolumeShape::HalfBox:
        return x < sizeX / 2 ? 4095 : 0;
    case VolumeShape::Constant:
        return 2048;
    }
    return 0;
}

}   // namespace

double demoHeadDensity(double x, double y, double z, double voxel) { return demoDensity({x, y, z}, voxel); }

double demoHeadHalfWidth(double y, double z, double voxel)
{
    // The edges are Gaussians of one voxel: ten voxels out they are far below half a grey level.
    const double skin = halfWidthOf({0.0, 0.0, 0.0}, skinRadii, 10.0 * voxel / skinRadii.x, y, z);
    const double spine = halfWidthOf(spineCentre, spineRadii, 10.0 * voxel / spineRadii.x, y, z);
    return std::max(skin, spine);
}

std::vector<uint16_t> makeVolumeShape(VolumeShape shape, int sizeX, int sizeY, int sizeZ)
{
    std::vector<uint16_t> samples;
    if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0)
        return samples;
    samples.reserve(size_t(sizeX) * size_t(sizeY) * size_t(sizeZ));
    for (int z = 0; z < sizeZ; ++z)
        for (int y = 0; y < sizeY; ++y)
            for (int x = 0; x < sizeX; ++x)
                samples.push_back(sampleOf(shape, x, y, z, sizeX, sizeY, sizeZ));
    return samples;
}

static void appendLittleEndian(std::vector<unsigned char>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xff));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}

bool writeDatFile(const std::string& path, int sizeX, int sizeY, int sizeZ,
    const std::vector<uint16_t>& samples, std::string* error)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(6 + 2 * samples.size());
    for (int size : {sizeX, sizeY, sizeZ})
        appendLittleEndian(bytes, static_cast<uint16_t>(size));
    for (uint16_t sample : samples)
        appendLittleEndian(bytes, sample);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written && error != nullptr)
        *error = "cannot write '" + path + "': " + std::strerror(errno);
    return written;
}

bool writeShapeFile(
    const std::string& path, VolumeShape shape, int sizeX, int sizeY, int sizeZ, std::string* error)
{
    return writeDatFile(path, sizeX, sizeY, sizeZ, makeVolumeShape(shape, sizeX, sizeY, sizeZ), error);
}
