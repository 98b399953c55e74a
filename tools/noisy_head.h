// A large test volume: the demo head as an anisotropic scan with scanner noise, at any size,
// made and written slice by slice on the machine's cores so that a volume of a billion voxels
// needs no more memory than a few slices. The spacing (in its ".ini" side file) keeps the
// shape of the benchmark's 301 x 370 x 316 head at every size.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

//
// The sparse kind is a field for stores past memory: the head without noise over the middle half
// of each axis, and 0 (a store's fill) all around it.
enum class HeadKind { Noisy, Sparse };

bool writeNoisyHead(const std::string& path, int sizeX, int sizeY, int sizeZ, std::string* error = nullptr,
    HeadKind kind = HeadKind::Noisy);

// The same head's slices, z from 0 up, as little-endian 16-bit bytes handed to take in order
// (false from take stops it); for writers of other files.
bool makeNoisyHead(int sizeX, int sizeY, int sizeZ, const std::function<bool(const std::vector<unsigned char>&)>& take,
    HeadKind kind = HeadKind::Noisy);

// The spacing of its ".ini" side file at that size.
std::array<double, 3> noisyHeadSpacing(int sizeX, int sizeY, int sizeZ);
