// The slicing view: one axis-aligned slice of the intensity texture as a quad fitted into the
// unit square with the slice's own aspect ratio.
#pragma once

void drawSlice();
