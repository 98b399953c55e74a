// The texture units: where the host binds each texture and the fragment shader samples it.
// The shader's "layout(binding = UNIT_...)" lines take their numbers from samplerUnits (as
// "#define" lines the host inserts, shader_constants.h), so host and shader use one table.
#pragma once

#include "gl/uniform_names.h"

#include <GL/glew.h>

namespace textureUnit {
inline constexpr int intensity = 0;             // 3D: the volume's densities
inline constexpr int entryImage = 1;            // rectangle: where each pixel's ray enters the box
inline constexpr int exitImage = 2;             // rectangle: where it leaves the box
inline constexpr int transferFunction = 3;      // 1D: the transfer function's lookup table
inline constexpr int gradients = 4;             // 3D: packed gradients, the density in alpha
inline constexpr int postprocessingImage = 5;   // rectangle: the ray-casting pass, to sharpen
inline constexpr int preintegrated = 6;         // 2D: the pre-integrated segment table
inline constexpr int bricks = 7;                // 3D: the brick grid's skip texels
// 3D: the volume's slabs 1, 2, ... when it is cut into slabs (slab 0 is on the intensity unit).
inline constexpr int firstSlab = 8;
inline constexpr int slab(int k) { return k == 0 ? intensity : firstSlab + k - 1; }
inline constexpr int dragImage = 15;   // rectangle: a drag frame's smaller picture, to scale up
// rectangle, float: the running average of the still frames, past the drag image's unit.
inline constexpr int accumulatedImage = dragImage + 1;
// 3D: first hit's bounds per block of 2 x 2 x 2 voxels (volume/crossing_bounds.h).
inline constexpr int crossingBounds = accumulatedImage + 1;
// rectangle, float: a rank's opacity gathered in front of its part (distributed compositing).
inline constexpr int frontOpacity = crossingBounds + 1;
// 3D: a scan's own values, for MIP and X-ray (textures/value_texture.h).
inline constexpr int values = frontOpacity + 1;
// A label map (textures/label_texture.h): 3D, its voxels' label texels; 2D, each texel's colour.
inline constexpr int labels = values + 1;
inline constexpr int labelColors = labels + 1;
// 3D, RGBA8: a second volume laid over the first, its colours on the first's voxels (scene/overlay.h).
inline constexpr int overlay = labelColors + 1;
}   // namespace textureUnit

// GL's name of a unit (or of a texture coordinate set), for glActiveTexture and glMultiTexCoord.
constexpr GLenum glTextureUnit(int unit) { return GL_TEXTURE0 + unit; }

// The texture coordinate sets that shaders/volvis.vert passes on (gl_MultiTexCoord0 and 5).
inline constexpr int boxCoordinateSet = 0;    // the box surface's texture-space point; the slice's
inline constexpr int quadCoordinateSet = 5;   // the post-processing quad's window pixel

// Each sampler of the shader, its unit, and the macro its layout(binding = ...) names.
struct SamplerUnit {
    const char* sampler;
    int unit;
    const char* macro;
};

inline constexpr SamplerUnit samplerUnits[] = {
    {uniform::tex_intensity, textureUnit::intensity, "UNIT_INTENSITY"},
    {uniform::tex_entry, textureUnit::entryImage, "UNIT_ENTRY_IMAGE"},
    {uniform::tex_exit, textureUnit::exitImage, "UNIT_EXIT_IMAGE"},
    {uniform::tex_transfer, textureUnit::transferFunction, "UNIT_TRANSFER_FUNCTION"},
    {uniform::tex_gradients, textureUnit::gradients, "UNIT_GRADIENTS"},
    {uniform::tex_postprocessing, textureUnit::postprocessingImage, "UNIT_POSTPROCESSING_IMAGE"},
    {uniform::tex_preintegrated, textureUnit::preintegrated, "UNIT_PREINTEGRATED"},
    {uniform::tex_bricks, textureUnit::bricks, "UNIT_BRICKS"},
    {uniform::tex_slab1, textureUnit::slab(1), "UNIT_SLAB_1"},
    {uniform::tex_slab2, textureUnit::slab(2), "UNIT_SLAB_2"},
    {uniform::tex_slab3, textureUnit::slab(3), "UNIT_SLAB_3"},
    {uniform::tex_dragimage, textureUnit::dragImage, "UNIT_DRAG_IMAGE"},
    {uniform::tex_accumulated, textureUnit::accumulatedImage, "UNIT_ACCUMULATED_IMAGE"},
    {uniform::tex_crossingbounds, textureUnit::crossingBounds, "UNIT_CROSSING_BOUNDS"},
    {uniform::tex_frontopacity, textureUnit::frontOpacity, "UNIT_FRONT_OPACITY"},
    {uniform::tex_values, textureUnit::values, "UNIT_VALUES"},
    {uniform::tex_labels, textureUnit::labels, "UNIT_LABELS"},
    {uniform::tex_labelcolors, textureUnit::labelColors, "UNIT_LABEL_COLORS"},
    {uniform::tex_overlay, textureUnit::overlay, "UNIT_OVERLAY"},
};
