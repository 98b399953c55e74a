// What the load left on the GPU for the current volume, in one record (the choices that tests,
// the command line and a distributed rank force are volume/texture_budget.h's TextureKnobs).
// The process's one is the volume being loaded or drawn: the default scene's, or that of the
// scene that switched its own in (scene/scene_volume.h).
#pragma once

#include "gl/shader_constants.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <GL/glew.h>

#include <array>

#include <cstddef>
#include <vector>

// Internal formats of the 3D textures: 16 bits per channel, so that the 12-bit samples and
// their gradients reach the shader unquantised. The unsized formats (GL_LUMINANCE, 3) become
// 8 bits on common drivers, which shows as terrace rings on smooth surfaces. The gradient
// texture's alpha holds the intensity texel again (see texels.h).
constexpr GLint intensityInternalFormat = GL_LUMINANCE16;
constexpr GLint gradientInternalFormat = GL_RGBA16;

// A part of a pair of slices wider than the largest 3D texture the driver takes: its own voxels
// of the pair (x, y, z), and a texture of its own holding them and one voxel of its neighbours
// on each side, so that filtering across the parts reads what one texture would.
struct SliceTile {
    GLuint texture = 0;
    int ownFirst[3] = {0, 0, 0}, ownEnd[3] = {0, 0, 0};
    int heldFirst[3] = {0, 0, 0}, heldExtent[3] = {0, 0, 0};
};

// The two slices of the last full-resolution slice across an axis, made again only when another
// pair across it is asked for.
struct SlicePair {
    GLuint texture = 0;
    int axis = -1;
    int first = -1;
    int extent[3] = {0, 0, 0};
    std::vector<SliceTile> tiles;   // empty: texture holds the whole pair
};

struct VolumeTextures {
    GLuint intensity = 0;   // unit 0; slab 0 where the volume is in slabs
    GLuint gradient = 0;    // unit 4
    // Whether the volume keeps no gradient texture: it is past the size where one fits, and the
    // shader works the gradients out from the intensity texture (slower lit frames).
    bool gradientsFromDensity = false;
    // The slabs the volume is cut into (one texture: count 1), and the textures of slabs 1 and
    // on (slab 0 is intensity); 0 where there is none.
    SlabLayout slabLayout;
    GLuint slabs[maxSlabTextures] = {};
    // The levels past the voxels that the intensity textures keep as mipmaps: 1 (a half level of
    // 2 x 2 x 2 means, for fixed steps of several voxels) where the volume works its gradients
    // out from the densities and the level fits beside it; else 0. The brick grid then has a
    // grid of the level's own (BrickGrid::halfLevel).
    int prefilteredLevels = 0;
    // The level the volume is ray-cast at (0: full resolution; 1: each axis halved, ...): the
    // finest level whose textures fit the texture budget and the driver's limits. The slice view
    // and the histogram keep the full volume.
    int shownLevel = 0;
    // Whether the crossing bounds are on their unit (textures/crossing_bound_texture.h).
    bool crossingBoundsKept = false;
    // A scan's own values, for MIP and X-ray (textures/value_texture.h); 0 where none is kept.
    GLuint values = 0;
    // A label map's label texels and their colours (textures/label_texture.h); 0 for other volumes.
    GLuint labels = 0;
    GLuint labelColors = 0;
    int hitLabelTexel = -1;   // first hit's chosen label as a texel of labels; -1: any label
    // Whether the coarse gradients are on the gradient unit: frames at the half level read them
    // (textures/coarse_gradient_texture.h).
    bool coarseGradients = false;
    // The full-resolution volume the current volume is a coarser level of, when its reader gave one
    // (a store's finest level): the slice counts and the slice view's slices are its own.
    FinerVolume finer;
    // The shown level's samples when it is not 0.
    Volume reducedVolume;
    // The level the intensity textures hold (textures/data_set.cpp's readVolumeAtLevel).
    int levelRead = 0;
    // The coarse gradients' texture on the gradient unit (0: none); the load's gradient step
    // makes it anew for every volume.
    GLuint coarseGradientTexture = 0;
    // The crossing bounds' texture (0: none), and whether it was made, or found not to be made.
    GLuint boundsTexture = 0;
    bool crossingBoundsAskedFor = false;
    // The slices of the slice views, a pair across each axis (the four views show three at
    // once), and the same slices of a scan's values.
    std::array<SlicePair, 3> slicePairs;
    std::array<SlicePair, 3> valuePairs;
    // The strongest gradient, which the shader measures the lit gradients against.
    float largestGradient = 0.0f;
};


extern VolumeTextures volumeTextures;
