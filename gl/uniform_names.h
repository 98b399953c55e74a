// The names of the fragment shader's uniforms (shaders/volvis.frag), spelled once: they are
// the shader interface. uniform::dz is "dz", uniform::tex_intensity is "tex_intensity", and
// so on; uniform::all lists every one, so that a test can check that the shader declares them.
#pragma once

// X(name) for every uniform, as the shader declares them: the choice between the passes and
// methods (shader_variants.h), the ray-casting settings, and the samplers (texture_units.h).
// clang-format off
#define KESTRANE_SHADER_UNIFORMS(X)                                                            \
    X(modi) X(renderpass) X(rendermode) X(lighting)                                            \
    X(stepmode) X(dz) X(isoValue) X(applytransfer)                                             \
    X(lightDirWorldX) X(lightDirWorldY) X(lightDirWorldZ) X(viewTurn)                          \
    X(voxelSpacingX) X(voxelSpacingY) X(voxelSpacingZ)                                         \
    X(voxelCountX) X(voxelCountY) X(voxelCountZ)                                               \
    X(largestGradient) X(skipEmptySpace) X(stepFactor) X(sampleLevel) X(gradientsFromDensity)   \
    X(windowLow) X(windowHigh) X(valueDensityScale) X(valueDensityOffset)                          \
    X(pictureOriginX) X(pictureOriginY) X(exitImageOriginX) X(exitImageOriginY)                \
    X(pixelScaleX) X(pixelScaleY) X(viewOriginX) X(viewOriginY)                                \
    X(stillFrameOffset) X(stillFrameWeight) X(refineCrossings)                                 \
    X(tex_intensity) X(tex_entry) X(tex_exit) X(tex_transfer) X(tex_gradients)                 \
    X(tex_postprocessing) X(tex_preintegrated) X(tex_bricks) X(tex_dragimage)                  \
    X(tex_accumulated) X(tex_crossingbounds) X(tex_frontopacity) X(tex_values) X(rayValues)   \
    X(sliceValues) X(tex_overlay) X(overlayOpacity)                                            \
    X(tex_slab1) X(tex_slab2) X(tex_slab3)                                                     \
    X(tex_labels) X(tex_labelcolors) X(labelMap) X(hitLabelTexel)
// clang-format on

namespace uniform {

#define KESTRANE_UNIFORM_NAME(name) inline constexpr char name[] = #name;
KESTRANE_SHADER_UNIFORMS(KESTRANE_UNIFORM_NAME)
#undef KESTRANE_UNIFORM_NAME

#define KESTRANE_UNIFORM_ENTRY(name) name,
inline constexpr const char* all[] = {KESTRANE_SHADER_UNIFORMS(KESTRANE_UNIFORM_ENTRY)};
#undef KESTRANE_UNIFORM_ENTRY

}   // namespace uniform
