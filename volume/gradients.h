// Gradients of the density field, one packed (g + 1) / 2 RGB float triple per voxel, in the
// voxel order of the samples; uploaded as the lighting normals on texture unit 4.
#pragma once

#include <vector>

struct Volume;

extern std::vector<float> gradients;

// Fills out with 3 floats per voxel of volume, printing the progress lines. Reuses out when it
// already has that size (loadDataSet reserves it before replacing the volume), else releases it
// and allocates anew, which throws std::bad_alloc when the memory is not there.
void computeGradients(const Volume& volume, std::vector<float>& out);
// The same from currentVolume into gradients.
void computeGradients();
