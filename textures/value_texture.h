// The texture of a scan's own values (Volume::values), which MIP and X-ray read for a window
// reaching past the initial one, so that it shows what lies beyond (within the initial window
// they read the samples, which give the converted volume's pictures to the bit). Kept, as
// VolumeTextures::values, only where the intensity texture is one texture at the voxels' level
// (no slabs, no coarser level, no half level) and the textures all fit the texture budget;
// elsewhere MIP and X-ray read the densities of the initial window as compositing does.
#pragma once

#include "textures/volume_textures.h"
#include "volume/volume.h"

#include <cstddef>

// Whether a volume with values gets the texture beside the others of that layout: all of them
// with this one (2 bytes a voxel beside the intensity's 2 and the gradients' 8) fit the budget
// in bytes.
bool keepsValueTexture(const Volume& volume, const VolumeTextures& layout, size_t budget);

// Deletes the last volume's texture, uploads this one's where it is kept (on its own unit) and
// tells the shader whether the rays read it (rayValues).
void uploadValueTexture(const Volume& volume, bool kept);
