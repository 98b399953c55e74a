// The load sequence from a file name to a ready-to-render scene: read the volume, compute its
// brick grid, upload the intensity texture (unit 0), let the panel refresh, rebuild the
// renderer objects (the transfer-function editor uploads the skip table, unit 7), compute and
// upload the gradients (unit 4), mark the data as loaded. The panel and renderer steps are
// reached through hooks so that this module depends on nothing above it.
#pragma once

#include <GL/glew.h>

#include <functional>
#include <string>

extern GLuint intensityTexture;
extern GLuint gradientTexture;

struct DataSetLoadHooks {
    std::function<void()> refreshSliceControls;   // captions, caption shown, clip spinners reset
    std::function<void()> createRenderObjects;    // new chooser, editor, light, ray caster, camera
    std::function<void(const std::string& path)> markLoaded;        // status text, dataLoaded, rollouts
    std::function<void(const std::string& reason)> reportFailure;   // status text only
};
extern DataSetLoadHooks dataSetLoadHooks;

int nextPowerOfTwo(int n);

// Internal formats of the 3D textures: 16 bits per channel, so that the 12-bit samples and
// their gradients reach the shader unquantised. The unsized formats (GL_LUMINANCE, 3) become
// 8 bits on common drivers, which shows as terrace rings on smooth surfaces. The gradient
// texture's alpha holds the intensity texel again (see texels.h).
constexpr GLint intensityInternalFormat = GL_LUMINANCE16;
constexpr GLint gradientInternalFormat = GL_RGBA16;

// Both textures are uploaded as 16-bit texels made on the cores (texels.h), in the layouts the
// driver keeps, so that its one thread only copies them.

// Runs the whole sequence with the main window's context current. A file that cannot be
// read leaves volume, textures, renderer objects and panel as they were; returns false then.
bool loadDataSet(std::string path);
// Computes the gradients of currentVolume slice by slice and uploads each slice as it is ready
// (on unit 4), printing the progress lines.
void uploadGradientTexture();

// The intensity texture of currentVolume on unit 0 (the steps that replace the old name), from
// the texels that the read made, or made here from the samples when none are given.
struct IntensityTexels;
void uploadIntensityTexture(const IntensityTexels& texels);
void uploadIntensityTexture();
