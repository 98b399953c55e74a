// The coarse gradients of volume/coarse_gradients.h as a texture on the gradient unit.
#pragma once

struct Volume;

// Whether the current volume keeps them: volumeTextures.coarseGradients. Frames at the half
// level then read them (the shader's gradient source coarseGradientSource).
inline constexpr int coarseGradientSource = 2;

// The coarse level's gradients on the gradient unit, made from the volume's half level,
// replacing any earlier ones; where the driver cannot take them, volumeTextures.coarseGradients stays false.
void uploadCoarseGradients(const Volume& halfLevel);
void deleteCoarseGradients();
