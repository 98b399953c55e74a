// The volume's steps of a load (the whole sequence, with the panel's and the renderer's steps,
// is scene/load_sequence.h): read the volume and its brick grid, upload the intensity texture
// (unit 0); later, compute and upload the gradients (unit 4). Owns the two texture names.
#pragma once

#include "gl/shader_constants.h"
#include "textures/volume_textures.h"
#include "volume/volume.h"

#include <GL/glew.h>

#include "gl/texture_units.h"
#include "gl/uniform_names.h"

#include <array>
#include <cstddef>
#include <string>

struct Volume;

// The volume's textures read at this level (0 .. volumeTextures.prefilteredLevels) from now on: the ray-casting
// pass sets its level and 0 again after it.
void readVolumeAtLevel(int level);
// The shader shapes rays and normals by the voxel spacing and the voxel counts of the volume's
// textures (their level 0, whatever level they are read at), as the box is shaped by them.
void sendVoxelShape(const Volume& volume);
// The samples of the level the volume is ray-cast at (volumeTextures.shownLevel).
const Volume& rayCastVolume();
// The slice view of a volume that is not in one full-resolution texture (in slabs, or shown at
// a coarser level): the two full-resolution slices around the position as a 3D texture two
// voxels deep, and the position in it along the slice axis, so that it shows what one texture
// of the whole volume would. texture 0: the intensity texture serves as it is. A scan opened
// directly whose values have no texture of the whole volume (textures/value_texture.h) gets
// them so too, in valueTexture, for the values unit.
// A pair past the largest 3D texture comes in tiles (texture is then 0), each drawn over its part.
struct FullResolutionSlice {
    GLuint texture = 0;
    GLuint valueTexture = 0;
    float position = 0.0f;
    const std::vector<SliceTile>* tiles = nullptr;   // none, or the pair's tiles
    int extent[3] = {0, 0, 0};                       // the pair's
};
FullResolutionSlice fullResolutionSlice(int direction, float position);
// The textures of a pair, its tiles' included.
void deleteSlicePair(SlicePair& pair);


int nextPowerOfTwo(int n);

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
// (on unit 4), printing the progress lines (none for a step in time, which is no load).
enum class GradientReports { progress, none };
void uploadGradientTexture(GradientReports reports = GradientReports::progress);

// A load at its peak holds the samples (the texels the file was read into) and the intensity
// texels as the driver keeps them (a driver such as llvmpipe keeps them in this process).
constexpr size_t intensityLoadBytesPerVoxel = 2 * sizeof(uint16_t);

// The intensity texture of currentVolume on unit 0 (the steps that replace the old name), from
// its samples, which are the texels (or from the coarser level it is ray-cast at).
void uploadIntensityTexture();
// The current volume's textures on their units and its shape sent to the shader, for a scene
// that switches its own volume in (scene/scene_volume.h).
void bindVolumeTextures();

// The texture units a volume and its transfer function are read from, and the uniforms its
// shape and light set: what a scene's switch of volumes keeps and puts back.
struct VolumeBindingUnit {
    int unit;
    GLenum target;
    GLenum binding;
};
inline const std::array<VolumeBindingUnit, maxSlabTextures + 8> volumeBindingUnits = [] {
    std::array<VolumeBindingUnit, maxSlabTextures + 8> units{};
    for (int k = 0; k < maxSlabTextures; ++k)
        units[size_t(k)] = {textureUnit::slab(k), GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D};
    units[maxSlabTextures] = {textureUnit::gradients, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D};
    units[maxSlabTextures + 1] = {textureUnit::crossingBounds, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D};
    units[maxSlabTextures + 2] = {textureUnit::bricks, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D};
    units[maxSlabTextures + 3] = {textureUnit::transferFunction, GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D};
    units[maxSlabTextures + 4] = {textureUnit::preintegrated, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D};
    units[maxSlabTextures + 5] = {textureUnit::values, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D};
    units[maxSlabTextures + 6] = {textureUnit::labels, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D};
    units[maxSlabTextures + 7] = {textureUnit::labelColors, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D};
    return units;
}();
inline const std::array<const char*, 13> volumeFloatUniforms = {uniform::voxelSpacingX, uniform::voxelSpacingY,
    uniform::voxelSpacingZ, uniform::voxelCountX, uniform::voxelCountY, uniform::voxelCountZ,
    uniform::largestGradient, uniform::lightDirWorldX, uniform::lightDirWorldY, uniform::lightDirWorldZ,
    uniform::valueDensityScale, uniform::valueDensityOffset, uniform::overlayOpacity};
inline const std::array<const char*, 5> volumeIntUniforms = {uniform::gradientsFromDensity, uniform::sliceValues,
    uniform::rayValues, uniform::labelMap, uniform::hitLabelTexel};
struct VolumeBindings {
    std::array<GLuint, volumeBindingUnits.size()> textures{};
    std::array<float, volumeFloatUniforms.size()> floats{};
    std::array<int, volumeIntUniforms.size()> ints{};
};
// What the units and those uniforms hold now, and the same put back.
VolumeBindings volumeBindings();
void restoreVolumeBindings(const VolumeBindings& held);
