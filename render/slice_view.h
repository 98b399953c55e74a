// The slicing view: one axis-aligned slice of the intensity texture as a quad fitted into the
// unit square in the slice's physical proportions (the grid's counts and spacing).
#pragma once

#include "render/render_geometry.h"
#include "textures/data_set.h"

// With a full-resolution slice given (a volume in slabs or shown at a coarser level), its
// texture stands in for the intensity texture while the slice is drawn.
void drawSlice(const VolumeGrid& grid, const FullResolutionSlice& fullResolution = FullResolutionSlice());
