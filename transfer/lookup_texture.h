// The textures made from one lookup table of the transfer function (lookupTexelCount RGBA
// texels): the lookup itself, its pre-integrated segment table and the skip table of the
// volume's bricks. The editor uploads them after every edit; tests and benchmarks that set a
// table of their own upload it the same way.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

struct BrickGrid;

// Uploads the three, making the texture names on first use (0 = none yet); the segment table is
// worked out in segmentScratch. The transfer function's unit is left active.
void uploadTransferTextures(const uint8_t* lookupTable, const BrickGrid& grid, GLuint& lookupTexture,
    std::vector<float>& segmentScratch, GLuint& preintegrationTexture);
