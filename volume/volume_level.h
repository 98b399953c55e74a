// The volume at a coarser level, for ray casting a volume past the texture budget: each voxel
// the mean of the 2 x 2 x 2 voxels it covers (an averaging downsample: noise and thin features
// fade instead of flickering as a point sample would make them), the last voxel of an odd axis
// alone. The slice view keeps the full volume.
#pragma once

#include "volume/volume.h"

#include <cstdint>
#include <vector>

// Every axis halved once (rounded up; an axis of 2 or fewer voxels stays).
Volume halvedVolume(const Volume& volume);

// The half level of the box of extent voxels from first (x, y, z) inside volume, as a texture's
// mipmap level 1 holds it: max(1, extent / 2) texels along each axis (an odd axis's last voxel
// drops out), each the mean of the 2 x 2 x 2 voxels first + 2 i, first + 2 i + 1 (the box's
// last voxel twice along an axis of one voxel), as intensity texels, x fastest.
std::vector<uint16_t> halfLevelTexels(const Volume& volume, const int first[3], const int extent[3]);

// The whole volume's half level as a volume of its own (halfLevelTexels of all of it), the
// spacing doubled.
Volume halfLevelVolume(const Volume& volume);

// Halved level times; the spacing grows with the voxels, so the box keeps the full volume's
// extent on every axis.
Volume volumeAtLevel(const Volume& full, int level);

// The level a ray casting at a fixed step of stepBoxUnits (box units: the volume's longest
// physical extent is 1) samples, of the levels 0 .. levels its textures keep: the half level
// (1) once a step passes voxelsPerStepOfHalfLevel voxels of the finest axis, where the voxels
// themselves would be sampled too sparsely to be seen and only cost memory traffic.
inline constexpr float voxelsPerStepOfHalfLevel = 4.0f;
int sampleLevelFor(float stepBoxUnits, const Volume& volume, int levels);
