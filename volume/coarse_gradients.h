// The gradients of a volume with a half level, at coarseGradientLevel (gl/shader_constants.h),
// made with its intensity textures as a small texture of 10-bit texels on the gradient unit:
// lit frames at the half level read them there instead of working gradients out from the
// densities, six reads a sample.
#pragma once

#include <cstdint>
#include <vector>

struct Volume;

// The gradient texels of a volume (already at the coarse level): RGB of 10 bits packed as the
// gradient texture's channels, 2 bits of alpha set, x fastest; made on the cores.
std::vector<uint32_t> coarseGradientTexels(const Volume& coarse);
