// The texture memory a volume may take ("-gpumemory MB", else what the driver reports, else a
// share of the memory available), and the level at which a volume past it is ray-cast: each
// axis halved, rounded up, until its textures fit. Plain C++: the driver's answers come in as
// arguments.
#pragma once

#include "gl/shader_constants.h"

#include <cstddef>
#include <functional>
#include <string>

// The choices of the textures that tests, the command line and a distributed rank force, in
// one place (one for the process).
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

extern TextureKnobs textureKnobs;

// The texture memory a volume may take, in bytes: "-gpumemory", else what the driver reports
// free (GL_NVX_gpu_memory_info, GL_ATI_meminfo), else a share of the memory available now.
size_t textureBudget();

// "-gpumemory" takes megabytes: a whole number above 0. Sets bytes, or says in error why not.
bool parseTextureBudget(const std::string& text, size_t& bytes, std::string& error);

// The same for any option of megabytes: "-hostmemory takes the host memory in MB, ...".
bool parseMegabytes(const std::string& option, const std::string& what, const std::string& text, size_t& bytes,
    std::string& error);

// Voxels along an axis of size at a level: halved level times, rounded up, never below 2
// (or the size itself, where that is smaller).
int levelSize(int size, int level);

// "1/2" at level 1, "1/4" at 2: the resolution along each axis.
std::string levelFraction(int level);

// Whether the driver holds the intensity textures of a volume of these sizes (perhaps in slabs).
using VolumeTexturesFit = std::function<bool(int sizeX, int sizeY, int sizeZ)>;

struct VolumeLevel {
    int level = 0;
    int size[3] = {0, 0, 0};
};

// The finest level whose intensity texels (2 bytes each) fit budgetBytes (0: any) and the
// driver's textures; the coarsest level (2 voxels along every axis) when none does.
VolumeLevel finestLevelThatFits(int sizeX, int sizeY, int sizeZ, size_t budgetBytes, const VolumeTexturesFit& fits);

// The share of the memory available now that textures take where the driver reports no
// memory of its own (a driver that keeps textures in host memory): the rest is the samples'.
constexpr size_t hostTextureShareDivisor = 2;
