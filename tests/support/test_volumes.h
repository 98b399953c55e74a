// Small in-memory volumes for the tests, filled from a function of the voxel position.
#pragma once

#include "volume/volume.h"

#include <functional>

inline Volume makeVolume(int sx, int sy, int sz, const std::function<float(int, int, int)>& value)
{
    Volume volume;
    volume.sizeX = sx;
    volume.sizeY = sy;
    volume.sizeZ = sz;
    volume.samples.assign(size_t(sx) * sy * sz, 0);
    for (int z = 0; z < sz; ++z)
        for (int y = 0; y < sy; ++y)
            for (int x = 0; x < sx; ++x)
                volume.setDensity(x, y, z, value(x, y, z));
    return volume;
}
