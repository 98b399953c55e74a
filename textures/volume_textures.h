// What the load left on the GPU for the current volume, in one record, and the choices of the
// textures that tests, the command line and a distributed rank force, in another. One of each for the process: the
// viewer's scene holds one volume.
#pragma once

#include "gl/shader_constants.h"

#include <GL/glew.h>

#include <cstddef>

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
    // Whether the coarse gradients are on the gradient unit: frames at the half level read them
    // (textures/coarse_gradient_texture.h).
    bool coarseGradients = false;
};

struct TextureKnobs {
    // Cuts every volume into slabs of this many voxels across its longest axis, as a volume past
    // the driver's textures is (tests show with it that the pictures are the same); 0: only
    // where one texture cannot hold the volume.
    int forcedSlabVoxels = 0;
    // Rays at a fixed step read this level whatever the step; 1 also gives a volume that keeps a
    // gradient texture a half level (its gradients then come from the densities); -1: the level
    // follows the step (tests show with it what the level gives).
    int forcedSampleLevel = -1;
    // "-gpumemory" in bytes; 0 when none was given (the driver's or a share of memory applies).
    size_t budgetOption = 0;
    // Set (ownSlab >= 0) before a load, the volume read is slab ownSlab of a larger volume in
    // this layout, with its overlap, as a rank of a distributed run reads it: it goes into one
    // texture (its gradients into one where the whole volume's would), and the shader gets the
    // layout.
    SlabLayout partOfLargerVolume;
};

extern VolumeTextures volumeTextures;
extern TextureKnobs textureKnobs;
