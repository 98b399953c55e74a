// The slicing view: one axis-aligned slice of the intensity texture as a quad fitted into the
// unit square in the slice's physical proportions (the grid's counts and spacing).
#pragma once

#include "render/render_geometry.h"
#include "textures/data_set.h"

// The slice of direction (0 x, 1 y, 2 z) at position (its texture coordinate along it). With a
// full-resolution slice given (a volume in slabs or shown at a coarser level), its texture
// stands in for the intensity texture while the slice is drawn, at its own position.
void drawSlice(int direction, float position, const VolumeGrid& grid,
    const FullResolutionSlice& fullResolution = FullResolutionSlice());
