// Which slabs of their own textures a volume goes into when one texture of the driver cannot
// hold it (gl/shader_constants.h: SlabLayout). Plain C++: the driver's answer comes in as an
// argument.
#pragma once

#include "gl/shader_constants.h"

#include <functional>

// Whether the driver holds one 3D intensity texture of x * y * z texels.
using TextureHolds = std::function<bool(int x, int y, int z)>;

// One texture where the driver holds it; else as few slabs as hold, across the longest axis
// that gives any, of an even number of own voxels; count 0 when not even maxSlabTextures slabs would. forcedVoxels > 0 cuts
// slabs of that many own voxels across the longest axis whatever the driver holds (tests).
SlabLayout planSlabs(int sizeX, int sizeY, int sizeZ, const TextureHolds& holds, int forcedVoxels = 0);
