// Numbers the host and the fragment shader must agree on. The shader file does not spell
// them: every program built from it gets them as "#define" lines after its version line
// (withShaderConstants), the texture units of texture_units.h and the modes of core/modes.h
// among them. Plain C++, no GL.
#pragma once

#include <string>
#include <vector>

// Empty-space skipping: voxels per brick and axis, and bricks per coarse cell and axis.
inline constexpr int brickSize = 8;
inline constexpr int coarseFactor = 4;

// Texels of the transfer function's lookup texture. The shader reads the size from the
// texture; the skip and pre-integration tables are computed for this one.
inline constexpr int lookupTexelCount = 4096;

// A volume past what one texture of the driver holds is cut into bricks of their own textures:
// slabs across one axis (a ray meets them in order along it), each holding its own voxels and
// slabOverlap more on either side (where there are any), so that filtering, and a gradient
// worked out from voxels a voxel apart, at a slab's faces read what one texture would, at the
// voxels and at the half level (two of its voxels: a gradient's neighbour and its filter).
// Each slab costs its own copy of every ray loop in the programs: past four, this driver's
// compile time grows beyond a minute, so a volume past four slabs is ray-cast at a coarser level.
inline constexpr int maxSlabTextures = 4;
// A volume with a half level keeps its gradients at this coarser level (each axis halved that
// many times) as a small texture of their own, which lit frames at the half level read in place
// of working them out from the densities.
inline constexpr int coarseGradientLevel = 2;
inline constexpr int slabOverlap = 4;

struct SlabLayout {
    int count = 1;           // slabs; 1: the whole volume in one texture
    int axis = 2;            // 0 x, 1 y, 2 z
    int voxels = 0;          // own voxels of every slab but the last, along the axis
    int volumeVoxels = 0;    // the volume's voxels along the axis
    // -1: every slab is held; else only this one, in the first texture (a rank of a distributed
    // run, which marches its own slab's samples and leaves the others' to the other ranks).
    int ownSlab = -1;
    bool operator==(const SlabLayout& o) const
    {
        return count == o.count && axis == o.axis && voxels == o.voxels && volumeVoxels == o.volumeVoxels &&
            ownSlab == o.ownSlab;
    }
    bool operator!=(const SlabLayout& o) const { return !(*this == o); }
    // The first voxel along the axis that slab k's texture holds, and how many.
    int firstHeld(int k) const { return k == 0 ? 0 : k * voxels - slabOverlap; }
    int heldCount(int k) const
    {
        const int end = k + 1 == count ? volumeVoxels : (k + 1) * voxels + slabOverlap;
        return end - firstHeld(k);
    }
};

struct ShaderConstant {
    const char* macro;
    int value;
};

// What the programs are compiled for beyond the passes and methods: the volume's slab layout,
// and whether a second volume is laid over the first (scene/overlay.h). Without an overlay the
// overlay's code is constant-folded away, so those programs are the ones without it.
struct ProgramLayout {
    SlabLayout slabs;
    bool overlay = false;
    bool operator==(const ProgramLayout& o) const { return slabs == o.slabs && overlay == o.overlay; }
    bool operator!=(const ProgramLayout& o) const { return !(*this == o); }
};

// Every constant the host inserts: BRICK_SIZE, COARSE_FACTOR, COARSE_GRADIENT_LEVEL, the
// SLAB_TEXTURES, SLAB_AXIS, SLAB_VOXELS, SLAB_OVERLAP and VOLUME_VOXELS_ALONG_SLAB_AXIS of the
// layout (one texture unless given), OWN_SLAB where only one slab is held, OVERLAY (0 or 1), the
// UNIT_... of samplerUnits and the modes' names of modeConstants (MODI_..., PASS_..., MODE_...,
// STEP_...).
std::vector<ShaderConstant> shaderConstants(const ProgramLayout& layout = ProgramLayout());

// "#define macro value" and a line end.
std::string defineLine(const char* macro, int value);

// source with lines inserted after its first line (the version line, which must stay first)
// and a "#line" after them, so that compiler messages keep the file's own line numbers.
std::string insertAfterVersionLine(const std::string& source, const std::string& lines);

// source with a "#define" line for each of shaderConstants(layout).
std::string withShaderConstants(const std::string& source, const ProgramLayout& layout = ProgramLayout());
