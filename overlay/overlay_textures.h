// The texture of a volume laid over another: its colours on the other's voxels, RGBA8 (alpha the
// colour's opacity, 0 where it is transparent), read at the nearest voxel, on its unit
// (gl/texture_units.h). One fetch a sample: the rays read it as often as the volume.
#pragma once

#include "overlay/overlay_colors.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

struct OverlayTextures {
    GLuint colors = 0;
};

// The colours of the palette indices (x fastest) made anew on the overlay's unit (the texture
// before is deleted); unit 0 is active afterwards. False when the driver refused it (then none
// is kept).
bool uploadOverlayTextures(OverlayTextures& textures, int sizeX, int sizeY, int sizeZ,
    const std::vector<uint16_t>& indices, const std::vector<OverlayColor>& palette);
void deleteOverlayTextures(OverlayTextures& textures);
// Bound to its unit again (unit 0 active afterwards).
void bindOverlayTextures(const OverlayTextures& textures);
