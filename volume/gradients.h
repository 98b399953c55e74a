// Gradients of the density field, packed as (g + 1) / 2 per component, in the voxel order of the
// samples; uploaded as the lighting normals on texture unit 4. The load makes them slice by
// slice as texels (texels.h) and keeps none after the upload; the float form is for callers
// that want the values themselves.
#pragma once

#include <cstdint>
#include <vector>

struct Volume;

// Fills out with 3 packed floats per voxel of volume, printing the progress lines. Reuses out
// when it already has that size, else releases it and allocates anew, which throws
// std::bad_alloc when the memory is not there.
void computeGradients(const Volume& volume, std::vector<float>& out);

// The gradient texels of the rows [firstRow, endRow) of slice z: sizeX texels per row of
// gradientTexelChannels values each, x fastest, the unorm16 of the packed floats above and, in
// alpha, that of the voxel's sample (its intensity texel).
void computeGradientTexels(const Volume& volume, int z, int firstRow, int endRow, uint16_t* out);

// The largest gradient magnitude per box unit (the volume's longest physical axis is 1), over
// every second voxel on each axis, with the stored gradients' differences and the voxel
// spacing: how strong the volume's sharpest edges are, which lighting measures the gradients
// against so that noise stays unlit at any resolution. 0 without samples.
float largestGradient(const Volume& volume);
// The same over the slices [firstZ, endZ) of a larger volume of wholeSizeZ slices, of which
// volume holds the slices from heldFirstZ on (a rank's part of it): its largest over those
// slices, on the larger volume's own every second voxel.
float largestGradientOfSlices(const Volume& volume, int heldFirstZ, int firstZ, int endZ, int wholeSizeZ);

// The progress line after slice z, and the lines after the last one.
void reportGradientSlice(int z, int sliceCount);
void reportGradientsComputed();
