// The texture memory a volume may take ("-gpumemory MB", else what the driver reports, else a
// share of the memory available), and the level at which a volume past it is ray-cast: each
// axis halved, rounded up, until its textures fit. Plain C++: the driver's answers come in as
// arguments.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The budget set on the command line in bytes; 0 when none was (the default then applies).
extern size_t textureBudgetOption;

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
