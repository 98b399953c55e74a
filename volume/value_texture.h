// The texture of a scan's own values (Volume::values), which MIP and X-ray read for a window
// reaching past the initial one, so that it shows what lies beyond (within the initial window
// they read the samples, which give the converted volume's pictures to the bit). Kept beside the intensity
// texture only where that is one texture at the voxels' level (no slabs, no coarser level, no
// half level) and both fit the texture budget; elsewhere MIP and X-ray read the densities of
// the initial window as compositing does.
#pragma once

#include "volume/volume.h"

#include <GL/glew.h>

#include <cstddef>

extern GLuint valueTexture;

// Whether a volume of that many voxels with values gets the texture, given the layout chosen
// for its intensity texture and the budget in bytes.
bool keepsValueTexture(const Volume& volume, int shownLevel, int slabCount, int prefilteredLevels, size_t budget);

// Deletes the last volume's texture, uploads this one's where it is kept (on its own unit) and
// tells the shader whether the rays read it (rayValues).
void uploadValueTexture(const Volume& volume, bool kept);
