// Runs per-slice work of the volume passes on a few threads while the calling thread reports
// the finished slices strictly in order, so the console shows exactly what one thread would.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(z) once for every z in [0, sliceCount) and report(z) for z = 0, 1, ... in that
// order, each report after its slice's work. Reports run on the calling thread only.
// voxelCount decides how many threads are worth starting (one for small volumes).
void forEachSlice(int sliceCount, size_t voxelCount, const std::function<void(int)>& work,
    const std::function<void(int)>& report);

// The progress percentage after slice z of sliceCount: 100 when there is only one slice.
int slicePercent(int z, int sliceCount);
