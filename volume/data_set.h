// The volume's steps of a load (the whole sequence, with the panel's and the renderer's steps,
// is app/load_sequence.h): read the volume and its brick grid, upload the intensity texture
// (unit 0); later, compute and upload the gradients (unit 4). Owns the two texture names.
#pragma once

#include "volume/volume.h"

#include <GL/glew.h>

#include <string>

extern GLuint intensityTexture;
extern GLuint gradientTexture;

int nextPowerOfTwo(int n);

// Internal formats of the 3D textures: 16 bits per channel, so that the 12-bit samples and
// their gradients reach the shader unquantised. The unsized formats (GL_LUMINANCE, 3) become
// 8 bits on common drivers, which shows as terrace rings on smooth surfaces. The gradient
// texture's alpha holds the intensity texel again (see texels.h).
constexpr GLint intensityInternalFormat = GL_LUMINANCE16;
constexpr GLint gradientInternalFormat = GL_RGBA16;

// Both textures are uploaded as 16-bit texels made on the cores (texels.h), in the layouts the
// driver keeps, so that its one thread only copies them.

// Reads the file into currentVolume and its brick grid, sets the slice counts and uploads the
// intensity texture. A file that cannot be read (or whose volume cannot be held) leaves
// everything as it was, says why in error and returns false.
bool readAndUploadVolume(const std::string& path, std::string& error);
// The same with another reader of that contract, such as the scan reader: one upload for every
// kind of file.
bool readAndUploadVolume(const std::string& path, std::string& error, const VolumeFileReader& reader);
// Computes the gradients of currentVolume slice by slice and uploads each slice as it is ready
// (on unit 4), printing the progress lines.
void uploadGradientTexture();

// The intensity texture of currentVolume on unit 0 (the steps that replace the old name), from
// the texels that the read made, or made here from the samples when none are given.
void uploadIntensityTexture(const IntensityTexels& texels);
void uploadIntensityTexture();
