// The textures of a volume laid over another: its palette indices on the other's voxels (16-bit,
// nearest) and its palette, 256 colours a row, on their units (gl/texture_units.h).
#pragma once

#include "overlay/overlay_colors.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

struct OverlayTextures {
    GLuint indices = 0;
    GLuint palette = 0;
};

// Both made anew on their units (the textures before are deleted); unit 0 is active afterwards.
// False when the driver refused them (then none is kept).
bool uploadOverlayTextures(OverlayTextures& textures, int sizeX, int sizeY, int sizeZ,
    const std::vector<uint16_t>& indices, const std::vector<OverlayColor>& palette);
void deleteOverlayTextures(OverlayTextures& textures);
// Both bound to their units again (unit 0 active afterwards).
void bindOverlayTextures(const OverlayTextures& textures);
