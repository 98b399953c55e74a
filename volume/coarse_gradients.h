// The gradients of a volume with a half level, at coarseGradientLevel (gl/shader_constants.h),
// made with its intensity textures as a small texture of 10-bit texels on the gradient unit:
// lit frames at the half level read them there instead of working gradients out from the
// densities, six reads a sample.
#pragma once

#include <cstdint>
#include <vector>

struct Volume;

// Whether the current volume keeps them: frames at the half level read them (the shader's
// gradient source coarseGradientSource).
extern bool coarseGradients;
inline constexpr int coarseGradientSource = 2;

// The gradient texels of a volume (already at the coarse level): RGB of 10 bits packed as the
// gradient texture's channels, 2 bits of alpha set, x fastest; made on the cores.
std::vector<uint32_t> coarseGradientTexels(const Volume& coarse);

// The coarse level's gradients on the gradient unit, made from the volume's half level,
// replacing any earlier ones; where the driver cannot take them, coarseGradients stays false.
void uploadCoarseGradients(const Volume& halfLevel);
void deleteCoarseGradients();
