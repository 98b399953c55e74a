// A large test volume: the demo head as an anisotropic scan with scanner noise, at any size,
// made and written slice by slice on the machine's cores so that a volume of a billion voxels
// needs no more memory than a few slices. The spacing (in its ".ini" side file) keeps the
// shape of the benchmark's 301 x 370 x 316 head at every size.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

bool writeNoisyHead(const std::string& path, int sizeX, int sizeY, int sizeZ, std::string* error = nullptr);

// The same head's slices, z from 0 up, as little-endian 16-bit bytes handed to take in order
// (false from take stops it); for writers of other files.
bool makeNoisyHead(int sizeX, int sizeY, int sizeZ, const std::function<bool(const std::vector<unsigned char>&)>& take);

// The spacing of its ".ini" side file at that size.
std::array<double, 3> noisyHeadSpacing(int sizeX, int sizeY, int sizeZ);
