// A large test volume: the demo head as an anisotropic scan with scanner noise, at any size,
// made and written slice by slice on the machine's cores so that a volume of a billion voxels
// needs no more memory than a few slices. The spacing (in its ".ini" side file) keeps the
// shape of the benchmark's 301 x 370 x 316 head at every size.
#pragma once

#include <string>

bool writeNoisyHead(const std::string& path, int sizeX, int sizeY, int sizeZ, std::string* error = nullptr);
