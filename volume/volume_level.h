// The volume at a coarser level, for ray casting a volume past the texture budget: each voxel
// the mean of the 2 x 2 x 2 voxels it covers (an averaging downsample: noise and thin features
// fade instead of flickering as a point sample would make them), the last voxel of an odd axis
// alone. The slice view keeps the full volume.
#pragma once

#include "volume/volume.h"

// Every axis halved once (rounded up; an axis of 2 or fewer voxels stays).
Volume halvedVolume(const Volume& volume);

// Halved level times; the spacing grows with the voxels, so the box keeps the full volume's
// extent on every axis.
Volume volumeAtLevel(const Volume& full, int level);
