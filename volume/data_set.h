// The volume's steps of a load (the whole sequence, with the panel's and the renderer's steps,
// is app/load_sequence.h): read the volume and its brick grid, upload the intensity texture
// (unit 0); later, compute and upload the gradients (unit 4). Owns the two texture names.
#pragma once

#include "gl/shader_constants.h"
#include "volume/volume.h"

#include <GL/glew.h>

#include <cstddef>
#include <string>

struct Volume;

extern GLuint intensityTexture;
extern GLuint gradientTexture;
// Whether the current volume keeps no gradient texture: it is past the size where one fits, and
// the shader works the gradients out from the intensity texture (slower lit frames).
extern bool gradientsFromDensity;
// The slabs the current volume is cut into (one texture: count 1), and the textures of slabs
// 1 and on (slab 0 is intensityTexture); 0 where there is none.
extern SlabLayout slabLayout;
extern GLuint slabTextures[maxSlabTextures];
// Set (ownSlab >= 0) before a load, the volume read is slab ownSlab of a larger volume in this
// layout, with its overlap, as a rank of a distributed run reads it: it goes into one texture
// (its gradients into one where the whole volume's would), and the shader gets the layout.
extern SlabLayout partOfLargerVolume;
// Cuts every volume into slabs of this many voxels across its longest axis, as a volume past
// the driver's textures is (tests show with it that the pictures are the same); 0: only where
// one texture cannot hold the volume.
extern int forcedSlabVoxels;
// The levels past the voxels that the current volume's intensity textures keep as mipmaps: 1
// (a half level of 2 x 2 x 2 means, for fixed steps of several voxels) where the volume works
// its gradients out from the densities and the level fits beside it; else 0. The brick grid then
// has a grid of the level's own (BrickGrid::halfLevel).
extern int prefilteredLevels;
// Rays at a fixed step read this level whatever the step; 1 also gives a volume that keeps a gradient texture
// a half level (its gradients then come from the densities); -1: the level follows the step
// (tests show with it what the level gives).
extern int forcedSampleLevel;
// The volume's textures read at this level (0 .. prefilteredLevels) from now on: the ray-casting
// pass sets its level and 0 again after it.
void readVolumeAtLevel(int level);
// The shader shapes rays and normals by the voxel spacing and the voxel counts of the volume's
// textures (their level 0, whatever level they are read at), as the box is shaped by them.
void sendVoxelShape(const Volume& volume);
// The level the current volume is ray-cast at (0: full resolution; 1: each axis halved, ...),
// and its samples: the finest level whose textures fit the texture budget and the driver's
// limits. The slice view and the histogram keep the full volume.
extern int shownLevel;
const Volume& rayCastVolume();
// The full-resolution volume the current volume is a coarser level of, when its reader gave one
// (a store's finest level): the slice counts and the slice view's slices are its own.
extern FinerVolume finerVolume;
// The slice view of a volume that is not in one full-resolution texture (in slabs, or shown at
// a coarser level): the two full-resolution slices around the position as a 3D texture two
// voxels deep, and the position in it along the slice axis, so that it shows what one texture
// of the whole volume would. texture 0: the intensity texture serves as it is. A scan opened
// directly whose values have no texture of the whole volume (volume/value_texture.h) gets
// them so too, in valueTexture, for the values unit.
struct FullResolutionSlice {
    GLuint texture = 0;
    GLuint valueTexture = 0;
    float position = 0.0f;
};
FullResolutionSlice fullResolutionSlice(int direction, float position);

// The texture memory a volume may take, in bytes: "-gpumemory", else what the driver reports
// free (GL_NVX_gpu_memory_info, GL_ATI_meminfo), else half the memory available now.
size_t textureBudget();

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

// A load at its peak holds the samples (the texels the file was read into) and the intensity
// texels as the driver keeps them (a driver such as llvmpipe keeps them in this process).
constexpr size_t intensityLoadBytesPerVoxel = 2 * sizeof(uint16_t);

// The intensity texture of currentVolume on unit 0 (the steps that replace the old name), from
// its samples, which are the texels (or from the coarser level it is ray-cast at).
void uploadIntensityTexture();
