// The slicing view: one axis-aligned slice of the intensity texture as a quad fitted into the
// unit square in the slice's physical proportions (the grid's counts and spacing).
#pragma once

#include "render/render_geometry.h"

void drawSlice(const VolumeGrid& grid);
