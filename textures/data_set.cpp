#include "textures/data_set.h"

#include "core/console.h"
#include "core/size_text.h"
#include "core/render_state.h"
#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "volume/brick_grid.h"
#include "volume/gradients.h"
#include "volume/load_progress.h"
#include "volume/slab_plan.h"
#include "volume/texture_budget.h"
#include "textures/value_texture.h"
#include "textures/label_texture.h"
#include "volume/label_map.h"
#include "volume/volume_level.h"
#include "volume/slice_worker.h"
#include "volume/texels.h"
#include "volume/volume.h"
#include "textures/crossing_bound_texture.h"
#include "textures/coarse_gradient_texture.h"
#include "volume/volume_bricks.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <vector>
#include <limits>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

VolumeTextures volumeTextures;

static int storageSize(int size) { return GLEW_ARB_texture_non_power_of_two ? size : nextPowerOfTwo(size); }

const Volume& rayCastVolume() { return volumeTextures.shownLevel > 0 ? volumeTextures.reducedVolume : currentVolume; }

int nextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n && power <= (1 << 29))
        power *= 2;
    return power;
}

static void reportGlError(const char* message, GLenum error)
{
    std::fprintf(stderr, "%s%s\n", message, reinterpret_cast<const char*>(gluErrorString(error)));
    std::fflush(stderr);
}

static bool reportedGlError(const char* message)
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return false;
    reportGlError(message, error);
    return true;
}

static SlabLayout slabsFor(int sizeX, int sizeY, int sizeZ, bool withHalfLevel = false);
static bool keepsGradientTexture(int sizeX, int sizeY, int sizeZ);
static bool halfLevelFits(const Volume& volume);

static void reportShownLevel(const Volume& full, const Volume& shown)
{
    const std::string level = levelFraction(volumeTextures.shownLevel);
    printLine("- Ray casting at " + level + " resolution (" + sizeText(shown.sizeX, shown.sizeY, shown.sizeZ) +
        "): the volume's texture would take " + std::to_string((full.voxelCount() * sizeof(uint16_t)) >> 20) +
        " MB, more than the " + std::to_string(textureBudget() >> 20) + " MB for textures or the driver's.");
}

static void reportSlabs(const SlabLayout& layout)
{
    const std::string slabs = "In " + std::to_string(layout.count) + " slabs";
    printLine("- " + slabs + " of their own textures across " + "xyz"[layout.axis] + ", " +
        std::to_string(layout.voxels) + " voxels each: past one texture of this driver.");
    reportLoadProgress(slabs);
}

// The level to ray-cast (the finest that fits the budget and the driver), its slabs, and
// whether a gradient texture comes with it (never with slabs: the gradients are worked out from
// the slabs' densities then). A coarser level gets its own brick grid.
static void planVolumeTextures(const Volume& volume)
{
    if (textureKnobs.partOfLargerVolume.ownSlab >= 0) {
        volumeTextures.shownLevel = 0;
        volumeTextures.reducedVolume = Volume();
        volumeTextures.slabLayout = textureKnobs.partOfLargerVolume;
        // A gradient texture where the whole volume would keep one: the one process's pictures,
        // and the rank's share of its memory.
        const int wholeZ = textureKnobs.partOfLargerVolume.volumeVoxels;
        volumeTextures.gradientsFromDensity = slabsFor(volume.sizeX, volume.sizeY, wholeZ).count != 1 ||
            !keepsGradientTexture(volume.sizeX, volume.sizeY, wholeZ);
        volumeTextures.prefilteredLevels = 0;
        brickGrid.halfLevel.reset();
        return;
    }
    const VolumeLevel level = finestLevelThatFits(volume.sizeX, volume.sizeY, volume.sizeZ, textureBudget(),
        [](int x, int y, int z) { return slabsFor(x, y, z).count > 0; });
    volumeTextures.shownLevel = level.level;
    volumeTextures.reducedVolume = Volume();
    if (volumeTextures.shownLevel > 0) {
        reportLoadProgress("Building the " + levelFraction(volumeTextures.shownLevel) + " resolution level");
        volumeTextures.reducedVolume = volumeAtLevel(volume, volumeTextures.shownLevel);
        computeBrickGrid(volumeTextures.reducedVolume, brickGrid);
        reportShownLevel(volume, volumeTextures.reducedVolume);
    }
    const Volume& shown = rayCastVolume();
    volumeTextures.slabLayout = slabsFor(shown.sizeX, shown.sizeY, shown.sizeZ);
    volumeTextures.gradientsFromDensity = volumeTextures.slabLayout.count > 1 || textureKnobs.forcedSampleLevel > 0 || !keepsGradientTexture(shown.sizeX, shown.sizeY, shown.sizeZ);
    volumeTextures.prefilteredLevels = 0;
    brickGrid.halfLevel.reset();
    if (volumeTextures.gradientsFromDensity && halfLevelFits(shown)) {
        const SlabLayout withHalfLevel = slabsFor(shown.sizeX, shown.sizeY, shown.sizeZ, true);
        if (withHalfLevel.count > 0) {
            volumeTextures.slabLayout = withHalfLevel;
            volumeTextures.prefilteredLevels = 1;
        }
    }
    if (volumeTextures.slabLayout.count > 1)
        reportSlabs(volumeTextures.slabLayout);
    if (volumeTextures.prefilteredLevels > 0)
        reportLoadProgress("Uploading textures with their half resolution level");
}

void sendVoxelShape(const Volume& volume)
{
    if (shaderProgram == nullptr)
        return;
    shaderProgram->bind();
    shaderProgram->setUniformFloat(uniform::voxelSpacingX, volume.spacingX);
    shaderProgram->setUniformFloat(uniform::voxelSpacingY, volume.spacingY);
    shaderProgram->setUniformFloat(uniform::voxelSpacingZ, volume.spacingZ);
    shaderProgram->setUniformFloat(uniform::voxelCountX, float(storageSize(volume.sizeX)));
    shaderProgram->setUniformFloat(uniform::voxelCountY, float(storageSize(volume.sizeY)));
    shaderProgram->setUniformFloat(uniform::voxelCountZ, float(storageSize(volume.sizeZ)));
    shaderProgram->unbind();
}

// The shader measures the gradients for lighting against the volume's strongest.
static void sendVoxelSpacing(const Volume& volume)
{
    sendVoxelShape(volume);
    volumeTextures.largestGradient = largestGradient(volume);
    sendUniformFloat(uniform::largestGradient, volumeTextures.largestGradient);
}

// Rows of 16-bit texels are packed: an odd width does not fill the default 4-byte row alignment.
class PackedRows {
public:
    PackedRows()
    {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &saved);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    }
    ~PackedRows() { glPixelStorei(GL_UNPACK_ALIGNMENT, saved); }

private:
    GLint saved = 4;
};

// A slab's texels are a box inside the volume's: the rows and slices are read at the volume's
// own lengths.
class VolumeRows {
public:
    explicit VolumeRows(const Volume& volume)
    {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, volume.sizeX);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, volume.sizeY);
    }
    ~VolumeRows()
    {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    }
};

// Where the box of the volume that the bound texture holds starts at even voxels (one texture,
// and the planned slabs), its level 1 is the box's part of the whole volume's half level (the
// same pairs of voxels); a slab forced to start at an odd voxel averages its own. Where the
// driver cannot take it, no texture keeps a half level.
static void uploadHalfLevel(const Volume& volume, const Volume& half, const int first[3], const int extent[3])
{
    const int size[3] = {std::max(1, extent[0] / 2), std::max(1, extent[1] / 2), std::max(1, extent[2] / 2)};
    if (first[0] % 2 == 0 && first[1] % 2 == 0 && first[2] % 2 == 0) {
        VolumeRows rows(half);
        glTexSubImage3D(GL_TEXTURE_3D, 1, 0, 0, 0, size[0], size[1], size[2], GL_LUMINANCE, GL_UNSIGNED_SHORT,
            half.texelAt(first[0] / 2, first[1] / 2, first[2] / 2));
    } else {
        const std::vector<uint16_t> own = halfLevelTexels(volume, first, extent);
        glTexSubImage3D(GL_TEXTURE_3D, 1, 0, 0, 0, size[0], size[1], size[2], GL_LUMINANCE, GL_UNSIGNED_SHORT,
            own.data());
    }
    if (glGetError() != GL_NO_ERROR)
        volumeTextures.prefilteredLevels = 0;
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, volumeTextures.prefilteredLevels);
}

// The bound texture's storage: with a half level both levels at once, as defined one after the
// other the driver would make the texture again for the second and copy the first into it.
static void defineVolumeStorage(const int size[3])
{
    if (volumeTextures.prefilteredLevels > 0 && glTexStorage3D != nullptr) {
        glTexStorage3D(GL_TEXTURE_3D, 1 + volumeTextures.prefilteredLevels, intensityInternalFormat, size[0], size[1], size[2]);
        if (glGetError() == GL_NO_ERROR)
            return;
    }
    volumeTextures.prefilteredLevels = 0;   // a driver without immutable storage, or that cannot hold both levels
    glTexImage3D(GL_TEXTURE_3D, 0, intensityInternalFormat, storageSize(size[0]), storageSize(size[1]),
        storageSize(size[2]), 0, GL_LUMINANCE, GL_UNSIGNED_SHORT, nullptr);
}

// Slab k of the layout into the texture bound to GL_TEXTURE_3D: its own voxels and the overlap,
// and with a half level its part of half.
static void uploadSlab(const Volume& volume, const uint16_t* texels, const Volume& half, const SlabLayout& layout, int k)
{
    int first[3] = {0, 0, 0};
    int extent[3] = {volume.sizeX, volume.sizeY, volume.sizeZ};
    first[layout.axis] = layout.firstHeld(k);
    extent[layout.axis] = layout.heldCount(k);
    defineVolumeStorage(extent);
    PackedRows packed;
    {
        VolumeRows rows(volume);
        const size_t start =
            size_t(first[0]) + size_t(volume.sizeX) * (size_t(first[1]) + size_t(volume.sizeY) * size_t(first[2]));
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, extent[0], extent[1], extent[2], GL_LUMINANCE,
            GL_UNSIGNED_SHORT, texels + start);
    }
    if (volumeTextures.prefilteredLevels > 0 && !reportedGlError("Could not upload texture: "))
        uploadHalfLevel(volume, half, first, extent);
}

static void setVolumeTextureParameters()
{
    setTextureFilters(GL_TEXTURE_3D, filterOfInterpolation(renderState.interpolation));
    clampTextureToEdge(GL_TEXTURE_3D);
}

// The level the volume's textures are read at: their base level, so that ray casting at the
// half level samples it as a texture of its own (no mipmap filtering, which costs every read).

void readVolumeAtLevel(int level)
{
    level = std::clamp(level, 0, volumeTextures.prefilteredLevels);
    if (level == volumeTextures.levelRead)
        return;
    for (int k = 0; k < std::max(1, volumeTextures.slabLayout.count); ++k) {
        glActiveTextureARB(glTextureUnit(textureUnit::slab(k)));
        glBindTexture(GL_TEXTURE_3D, k == 0 ? volumeTextures.intensity : volumeTextures.slabs[k]);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_BASE_LEVEL, level);
    }
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    volumeTextures.levelRead = level;
}

void bindVolumeTextures()
{
    for (int k = 0; k < std::max(1, volumeTextures.slabLayout.count); ++k) {
        glActiveTextureARB(glTextureUnit(textureUnit::slab(k)));
        glBindTexture(GL_TEXTURE_3D, k == 0 ? volumeTextures.intensity : volumeTextures.slabs[k]);
    }
    glActiveTextureARB(glTextureUnit(textureUnit::gradients));
    glBindTexture(GL_TEXTURE_3D, volumeTextures.coarseGradients ? volumeTextures.coarseGradientTexture : volumeTextures.gradient);
    glActiveTextureARB(glTextureUnit(textureUnit::crossingBounds));
    glBindTexture(GL_TEXTURE_3D, volumeTextures.boundsTexture);
    glActiveTextureARB(glTextureUnit(textureUnit::values));
    glBindTexture(GL_TEXTURE_3D, volumeTextures.values);
    bindLabelTextures();
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    if (shaderProgram == nullptr)
        return;
    sendVoxelShape(rayCastVolume());
    sendUniformFloat(uniform::largestGradient, volumeTextures.largestGradient);
    sendUniformInt(uniform::gradientsFromDensity, volumeTextures.gradientsFromDensity ? 1 : 0);
    const ValueDensity values = valueDensity(currentVolume);
    sendUniformFloat(uniform::valueDensityScale, float(values.scale));
    sendUniformFloat(uniform::valueDensityOffset, float(values.offset));
    sendUniformInt(uniform::sliceValues, currentVolume.values.known() ? 1 : 0);
    sendUniformInt(uniform::rayValues, volumeTextures.values != 0 ? 1 : 0);
    sendLabelUniforms();
}

VolumeBindings volumeBindings()
{
    VolumeBindings held;
    for (size_t k = 0; k < volumeBindingUnits.size(); ++k) {
        glActiveTextureARB(glTextureUnit(volumeBindingUnits[k].unit));
        GLint name = 0;
        glGetIntegerv(volumeBindingUnits[k].binding, &name);
        held.textures[k] = GLuint(name);
    }
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    if (shaderProgram == nullptr)
        return held;
    for (size_t k = 0; k < volumeFloatUniforms.size(); ++k)
        held.floats[k] = shaderProgram->floatValue(volumeFloatUniforms[k]);
    for (size_t k = 0; k < volumeIntUniforms.size(); ++k)
        held.ints[k] = shaderProgram->intValue(volumeIntUniforms[k]);
    return held;
}

void restoreVolumeBindings(const VolumeBindings& held)
{
    for (size_t k = 0; k < volumeBindingUnits.size(); ++k) {
        glActiveTextureARB(glTextureUnit(volumeBindingUnits[k].unit));
        glBindTexture(volumeBindingUnits[k].target, held.textures[k]);
    }
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    if (shaderProgram == nullptr)
        return;
    for (size_t k = 0; k < volumeFloatUniforms.size(); ++k)
        sendUniformFloat(volumeFloatUniforms[k], held.floats[k]);
    for (size_t k = 0; k < volumeIntUniforms.size(); ++k)
        sendUniformInt(volumeIntUniforms[k], held.ints[k]);
}

static void deleteSlabTextures()
{
    for (GLuint& name : volumeTextures.slabs) {
        if (name != 0)
            glDeleteTextures(1, &name);
        name = 0;
    }
}

// Slabs 1 and on, each on its own unit; slab 0 is already uploaded on the intensity unit.
static void uploadOtherSlabs(const Volume& volume, const uint16_t* texels, const Volume& half)
{
    for (int k = 1; k < volumeTextures.slabLayout.count && volumeTextures.slabLayout.ownSlab < 0; ++k) {
        glActiveTextureARB(glTextureUnit(textureUnit::slab(k)));
        glGenTextures(1, &volumeTextures.slabs[k]);
        glBindTexture(GL_TEXTURE_3D, volumeTextures.slabs[k]);
        uploadSlab(volume, texels, half, volumeTextures.slabLayout, k);
        setVolumeTextureParameters();   // the sampler names its unit in the shader's layout
    }
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}

static void uploadIntensity3D(const Volume& volume, const uint16_t* texels)
{
    glBindTexture(GL_TEXTURE_3D, volumeTextures.intensity);
    if (reportedGlError("Could not bind texture: "))
        return;
    if (shaderProgram != nullptr)
        shaderProgram->useSlabLayout(volumeTextures.slabLayout);
    // The half level once for the whole volume: the slabs' level 1, its brick grid and the
    // coarse gradients are made from it.
    const Volume half = volumeTextures.prefilteredLevels > 0 ? halfLevelVolume(volume) : Volume();
    if (volumeTextures.prefilteredLevels > 0)
        computeHalfLevelBrickGrid(half, brickGrid);
    uploadSlab(volume, texels, half,
        volumeTextures.slabLayout.count > 1 && volumeTextures.slabLayout.ownSlab < 0 ? volumeTextures.slabLayout : SlabLayout{1, 2, volume.sizeZ, volume.sizeZ}, 0);
    setVolumeTextureParameters();
    sendUniformInt(uniform::tex_intensity, textureUnit::intensity);
    uploadOtherSlabs(volume, texels, half);
    sendVoxelSpacing(volume);
    if (!reportedGlError("Could not upload texture: ") && volumeTextures.prefilteredLevels > 0)
        uploadCoarseGradients(half);
}

// Without 3D textures only the middle slice can be shown.
static void uploadIntensity2D(const Volume& volume)
{
    std::printf("3D textures not supported!\n");
    std::fflush(stdout);
    glBindTexture(GL_TEXTURE_2D, volumeTextures.intensity);
    if (reportedGlError("Could not bind texture: "))
        return;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, storageSize(volume.sizeX), storageSize(volume.sizeY), 0,
        GL_LUMINANCE, GL_FLOAT, nullptr);
    const int middle = static_cast<int>(volume.sizeZ * 0.5);
    PackedRows packed;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, volume.sizeX, volume.sizeY, GL_LUMINANCE, GL_UNSIGNED_SHORT,
        volume.texelAt(0, 0, middle));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    reportedGlError("Could not upload texture: ");
}

namespace {

// The texels of source's slices first and first + 1 across axis, x fastest.
std::vector<uint16_t> slicePairTexels(
    const Volume& volume, const SampleTexels& source, int axis, int first, int extent[3])
{
    int offset[3] = {0, 0, 0};
    extent[0] = volume.sizeX;
    extent[1] = volume.sizeY;
    extent[2] = volume.sizeZ;
    offset[axis] = first;
    extent[axis] = 2;
    std::vector<uint16_t> texels(size_t(extent[0]) * size_t(extent[1]) * size_t(extent[2]));
    size_t i = 0;
    for (int z = 0; z < extent[2]; ++z)
        for (int y = 0; y < extent[1]; ++y) {
            const uint16_t* row = source.data() + volume.indexOf(offset[0], offset[1] + y, offset[2] + z);
            for (int x = 0; x < extent[0]; ++x)
                texels[i++] = row[x];
        }
    return texels;
}

// The finer volume's two slices, read on demand; none (the coarse texture is shown) when they
// cannot be read, which is said once a pair.
bool finerSlicePairTexels(int axis, int first, int extent[3], std::vector<uint16_t>& texels)
{
    for (int a = 0; a < 3; ++a)
        extent[a] = a == axis ? 2 : volumeTextures.finer.size[a];
    try {
        texels = volumeTextures.finer.twoSlices(axis, first);
        return true;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "+ The full-resolution slices cannot be read: %s\n", failure.what());
        std::fflush(stderr);
        return false;
    }
}

void definePairTexture(GLuint texture, const uint16_t* texels, const int extent[3])
{
    glBindTexture(GL_TEXTURE_3D, texture);
    PackedRows packed;
    glTexImage3D(GL_TEXTURE_3D, 0, intensityInternalFormat, extent[0], extent[1], extent[2], 0, GL_LUMINANCE,
        GL_UNSIGNED_SHORT, texels);
    clampTextureToEdge(GL_TEXTURE_3D);
    setTextureFilters(GL_TEXTURE_3D, filterOfInterpolation(renderState.interpolation));
}

void deleteTiles(SlicePair& pair)
{
    for (SliceTile& tile : pair.tiles)
        glDeleteTextures(1, &tile.texture);
    pair.tiles.clear();
}

// The parts of an axis of n voxels, each of at most largest voxels held (its own and one more
// on each side).
std::vector<std::pair<int, int>> partsOf(int n, int largest)
{
    if (n <= largest)
        return {{0, n}};
    const int own = largest - 2;
    std::vector<std::pair<int, int>> parts;
    for (int first = 0; first < n; first += own)
        parts.push_back({first, std::min(n, first + own)});
    return parts;
}

// A pair past the largest 3D texture across its slices, in tiles of their own textures.
void uploadTiles(SlicePair& pair, const std::vector<uint16_t>& texels, const int extent[3], GLint largest)
{
    glBindTexture(GL_TEXTURE_3D, 0);
    std::vector<std::pair<int, int>> parts[3];
    for (int a = 0; a < 3; ++a)
        parts[a] = partsOf(extent[a], int(largest));
    for (const auto& [z0, z1] : parts[2])
        for (const auto& [y0, y1] : parts[1])
            for (const auto& [x0, x1] : parts[0]) {
                SliceTile tile;
                const std::pair<int, int> own[3] = {{x0, x1}, {y0, y1}, {z0, z1}};
                for (int a = 0; a < 3; ++a) {
                    tile.ownFirst[a] = own[a].first;
                    tile.ownEnd[a] = own[a].second;
                    tile.heldFirst[a] = std::max(0, own[a].first - 1);
                    tile.heldExtent[a] = std::min(extent[a], own[a].second + 1) - tile.heldFirst[a];
                }
                std::vector<uint16_t> held(size_t(tile.heldExtent[0]) * tile.heldExtent[1] * tile.heldExtent[2]);
                size_t i = 0;
                for (int z = 0; z < tile.heldExtent[2]; ++z)
                    for (int y = 0; y < tile.heldExtent[1]; ++y) {
                        const size_t row = size_t(tile.heldFirst[0]) +
                            size_t(extent[0]) * (size_t(tile.heldFirst[1] + y) + size_t(extent[1]) * size_t(tile.heldFirst[2] + z));
                        std::copy_n(texels.begin() + std::ptrdiff_t(row), tile.heldExtent[0], held.begin() + std::ptrdiff_t(i));
                        i += size_t(tile.heldExtent[0]);
                    }
                glGenTextures(1, &tile.texture);
                definePairTexture(tile.texture, held.data(), tile.heldExtent);
                pair.tiles.push_back(tile);
            }
}

// A scan's values pair (mayTile false) is never wider than its volume's textures.
void uploadPair(
    SlicePair& pair, const std::vector<uint16_t>& texels, const int extent[3], int axis, int first, bool mayTile = true)
{
    deleteTiles(pair);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &largest);
    // KESTRANE_SLICE_TILE=N takes tiles of at most N voxels on a side (the tests use it).
    if (const char* tile = std::getenv("KESTRANE_SLICE_TILE"); tile != nullptr && std::atoi(tile) > 2)
        largest = std::min(largest, GLint(std::atoi(tile)));
    if (mayTile && largest > 2 && std::max({extent[0], extent[1], extent[2]}) > largest) {
        uploadTiles(pair, texels, extent, largest);
    } else {
        if (pair.texture == 0)
            glGenTextures(1, &pair.texture);
        definePairTexture(pair.texture, texels.data(), extent);
    }
    pair.axis = axis;
    pair.first = first;
    std::copy_n(extent, 3, pair.extent);
}

// The samples' pair on the intensity unit and, for a scan's values, theirs on the values unit.
bool uploadSlicePair(const Volume& volume, int axis, int first)
{
    int extent[3];
    std::vector<uint16_t> texels;
    if (!volumeTextures.finer.twoSlices)
        texels = slicePairTexels(volume, volume.samples, axis, first, extent);
    else if (!finerSlicePairTexels(axis, first, extent, texels))
        return false;
    uploadPair(volumeTextures.slicePairs[axis], texels, extent, axis, first);
    if (volume.values.known()) {
        glActiveTextureARB(glTextureUnit(textureUnit::values));
        uploadPair(volumeTextures.valuePairs[axis], slicePairTexels(volume, volume.values.samples, axis, first, extent),
            extent, axis, first, false);
        glBindTexture(GL_TEXTURE_3D, volumeTextures.values);
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }
    return true;
}
}   // namespace

FullResolutionSlice fullResolutionSlice(int direction, float position)
{
    FullResolutionSlice slice;
    const Volume& volume = currentVolume;
    const bool finer = bool(volumeTextures.finer.twoSlices);
    // A scan's values come in slices too where they have no texture of the whole volume.
    const bool valuesInPairs = volume.values.known() && volumeTextures.values == 0;
    // A label map's slice reads its label texture, which holds the whole volume.
    if ((volumeTextures.shownLevel == 0 && volumeTextures.slabLayout.count <= 1 && !finer && !valuesInPairs) ||
        !GLEW_EXT_texture3D || volume.samples.empty() || volumeTextures.labels != 0)
        return slice;
    const int axis = direction == 0 || direction == 1 ? direction : 2;
    const int sizes[3] = {finer ? volumeTextures.finer.size[0] : volume.sizeX, finer ? volumeTextures.finer.size[1] : volume.sizeY,
        finer ? volumeTextures.finer.size[2] : volume.sizeZ};
    const float voxel = position * float(sizes[axis]);
    const int first = std::clamp(int(std::floor(voxel - 0.5f)), 0, sizes[axis] - 2);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    const SlicePair& pair = volumeTextures.slicePairs[axis];
    if ((pair.axis != axis || pair.first != first) && !uploadSlicePair(volume, axis, first)) {
        glBindTexture(GL_TEXTURE_3D, volumeTextures.intensity);
        return slice;
    }
    if (pair.tiles.empty()) {
        glBindTexture(GL_TEXTURE_3D, pair.texture);
        setTextureFilters(GL_TEXTURE_3D, filterOfInterpolation(renderState.interpolation));
    }
    for (const SliceTile& tile : pair.tiles) {
        glBindTexture(GL_TEXTURE_3D, tile.texture);
        setTextureFilters(GL_TEXTURE_3D, filterOfInterpolation(renderState.interpolation));
    }
    if (!pair.tiles.empty()) {
        slice.tiles = &pair.tiles;
        std::copy_n(pair.extent, 3, slice.extent);
    }
    glBindTexture(GL_TEXTURE_3D, volumeTextures.intensity);
    if (valuesInPairs) {
        glActiveTextureARB(glTextureUnit(textureUnit::values));
        glBindTexture(GL_TEXTURE_3D, volumeTextures.valuePairs[axis].texture);
        setTextureFilters(GL_TEXTURE_3D, filterOfInterpolation(renderState.interpolation));
        glBindTexture(GL_TEXTURE_3D, volumeTextures.values);
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
        slice.valueTexture = volumeTextures.valuePairs[axis].texture;
    }
    slice.texture = pair.tiles.empty() ? pair.texture : 0;
    slice.position = (voxel - float(first)) / 2.0f;
    return slice;
}

void deleteSlicePair(SlicePair& pair)
{
    deleteTiles(pair);
    glDeleteTextures(1, &pair.texture);
    pair.texture = 0;
}

void uploadIntensityTexture()
{
    for (int axis = 0; axis < 3; ++axis) {   // another volume: its slices are made anew
        volumeTextures.slicePairs[axis].axis = volumeTextures.slicePairs[axis].first = -1;
        volumeTextures.valuePairs[axis].axis = volumeTextures.valuePairs[axis].first = -1;
    }
    volumeTextures.levelRead = 0;   // new textures start at their voxels
    deleteSlabTextures();
    deleteCoarseGradients();
    deleteCrossingBounds();
    if (volumeTextures.intensity != 0)
        glDeleteTextures(1, &volumeTextures.intensity);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    glGenTextures(1, &volumeTextures.intensity);
    if (reportedGlError("Error generating texture: ") || volumeTextures.intensity == 0)
        return;
    const ValueDensity values = valueDensity(currentVolume);
    sendUniformFloat(uniform::valueDensityScale, float(values.scale));
    sendUniformFloat(uniform::valueDensityOffset, float(values.offset));
    sendUniformInt(uniform::sliceValues, currentVolume.values.known() ? 1 : 0);
    planVolumeTextures(currentVolume);
    const Volume& shown = rayCastVolume();
    if (!GLEW_EXT_texture3D)
        uploadIntensity2D(currentVolume);
    else
        uploadIntensity3D(shown, shown.samples.data());
    uploadValueTexture(
        currentVolume, GLEW_EXT_texture3D && keepsValueTexture(currentVolume, volumeTextures, textureBudget()));
    uploadLabelTextures(currentVolume, labelChoice.hitLabel);
}

namespace {

// The gradient texture as far as it is made before its data arrive: the name, and the first GL
// error, which is reported only after the progress lines, where the computation ends.
struct GradientTarget {
    GLenum generateError = GL_NO_ERROR;
    GLenum bindError = GL_NO_ERROR;
    bool defined = false;   // storage defined, texels to be uploaded
};

GradientTarget prepareGradientTexture()
{
    GradientTarget target;
    if (volumeTextures.gradient != 0)
        glDeleteTextures(1, &volumeTextures.gradient);
    glActiveTextureARB(glTextureUnit(textureUnit::gradients));
    glGenTextures(1, &volumeTextures.gradient);
    target.generateError = glGetError();
    if (target.generateError != GL_NO_ERROR || volumeTextures.gradient == 0 || !GLEW_EXT_texture3D)
        return target;
    glBindTexture(GL_TEXTURE_3D, volumeTextures.gradient);
    target.bindError = glGetError();
    target.defined = target.bindError == GL_NO_ERROR;
    return target;
}

void defineGradientStorage(const Volume& volume)
{
    glTexImage3D(GL_TEXTURE_3D, 0, gradientInternalFormat, storageSize(volume.sizeX),
        storageSize(volume.sizeY), storageSize(volume.sizeZ), 0, GL_RGBA, GL_UNSIGNED_SHORT, nullptr);
}

void finishGradientTexture(const GradientTarget& target)
{
    if (target.generateError != GL_NO_ERROR) {
        reportGlError("Error generating gradients-texture: ", target.generateError);
        return;
    }
    if (volumeTextures.gradient == 0 || !GLEW_EXT_texture3D)
        return;
    if (target.bindError != GL_NO_ERROR) {
        reportGlError("Could not bind gradients-texture: ", target.bindError);
        return;
    }
    setVolumeTextureParameters();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    sendUniformInt(uniform::tex_gradients, textureUnit::gradients);
    reportedGlError("Could not upload gradients-texture: ");
}

// Gradient texels are made and uploaded in bands of rows, small enough that a band is still in
// the cache when the driver copies it, and computed a few bands per core ahead of the upload.
constexpr size_t gradientBandBytes = size_t(256) << 10;
constexpr int bandsAheadPerThread = 4;

struct GradientBands {
    int rowsPerBand = 1;
    int perSlice = 1;
    int count = 0;   // in the whole volume
    size_t bandValues = 0;
    int slots = 0;
    std::unique_ptr<uint16_t[]> data;

    GradientBands(const Volume& volume, bool wanted)
    {
        const size_t rowBytes = size_t(volume.sizeX) * gradientTexelChannels * sizeof(uint16_t);
        rowsPerBand =
            static_cast<int>(std::clamp<size_t>(gradientBandBytes / rowBytes, 1, size_t(volume.sizeY)));
        perSlice = (volume.sizeY + rowsPerBand - 1) / rowsPerBand;
        if (size_t(perSlice) * size_t(volume.sizeZ) > size_t(std::numeric_limits<int>::max())) {
            rowsPerBand = volume.sizeY;
            perSlice = 1;
        }
        count = perSlice * volume.sizeZ;
        if (!wanted)
            return;
        bandValues = size_t(volume.sizeX) * size_t(rowsPerBand) * gradientTexelChannels;
        const unsigned threads = SlicePipeline::threadCount(volume.sizeZ, volume.voxelCount());
        slots = std::min(count, bandsAheadPerThread * int(threads));
        data.reset(new uint16_t[bandValues * size_t(slots)]);
    }
    int slice(int band) const { return band / perSlice; }
    int firstRow(int band) const { return (band % perSlice) * rowsPerBand; }
    int rows(const Volume& volume, int band) const
    {
        return std::min(rowsPerBand, volume.sizeY - firstRow(band));
    }
    uint16_t* slot(int band) const { return data.get() + bandValues * size_t(band % slots); }
};

}   // namespace

// Past the size where a gradient texture can be kept, the old one goes and the shader works
// the gradients out from the intensity texture.
static void leaveGradientsToTheShader(GradientReports reports)
{
    if (volumeTextures.gradient != 0)
        glDeleteTextures(1, &volumeTextures.gradient);
    volumeTextures.gradient = 0;
    if (reports == GradientReports::none)
        return;
    printLine("- Gradients from the intensity texture (the volume is past the size of a gradient texture).");
    reportLoadProgress("Gradients from the intensity texture");
}

void uploadGradientTexture(GradientReports reports)
{
    const Volume& volume = rayCastVolume();
    const bool reported = reports == GradientReports::progress;
    sendUniformInt(uniform::gradientsFromDensity, volumeTextures.gradientsFromDensity ? 1 : 0);
    if (volumeTextures.gradientsFromDensity) {
        leaveGradientsToTheShader(reports);
        return;
    }
    GradientTarget target = prepareGradientTexture();
    std::unique_ptr<GradientBands> bands;
    try {
        bands.reset(new GradientBands(volume, target.defined));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "+ Not enough memory for the gradients.\n");
        std::fflush(stderr);
        if (target.defined)
            defineGradientStorage(volume);
        finishGradientTexture(target);
        return;
    }
    const bool uploading = target.defined;
    const GradientBands& b = *bands;
    SlicePipeline pipeline(
        b.count, volume.voxelCount(),
        [&](int band) {
            if (uploading)
                computeGradientTexels(volume, b.slice(band), b.firstRow(band),
                    b.firstRow(band) + b.rows(volume, band), b.slot(band));
        },
        b.slots);
    // The helpers compute the first bands while the driver sets the storage up.
    if (uploading)
        defineGradientStorage(volume);
    pipeline.drain([&](int band) {
        if (uploading)
            glTexSubImage3D(GL_TEXTURE_3D, 0, 0, b.firstRow(band), b.slice(band), volume.sizeX,
                b.rows(volume, band), 1, GL_RGBA, GL_UNSIGNED_SHORT, b.slot(band));
        if (reported && (band + 1) % b.perSlice == 0)
            reportGradientSlice(b.slice(band), volume.sizeZ);
    });
    if (reported) {
        reportGradientsComputed();
        reportLoadProgress("Uploading gradients");
    }
    finishGradientTexture(target);
}

// With a gradient texture, a load at its peak holds its four-channel texels too.
constexpr size_t gradientLoadBytesPerVoxel = intensityLoadBytesPerVoxel + gradientTexelChannels * sizeof(uint16_t);

// Whether the driver can make a 3D texture of this storage size and format, asked through the
// proxy target, which allocates nothing.
static bool driverHolds3D(GLint internalFormat, GLenum format, int x, int y, int z)
{
    glTexImage3D(GL_PROXY_TEXTURE_3D, 0, internalFormat, x, y, z, 0, format, GL_FLOAT, nullptr);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &width);
    return width != 0;
}

static GLint largestTextureSize(bool threeD)
{
    GLint limit = 0;
    glGetIntegerv(threeD ? GL_MAX_3D_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &limit);
    return limit;
}

static bool driverHoldsIntensity(int x, int y, int z)
{
    const GLint limit = largestTextureSize(true);
    return x <= limit && y <= limit && z <= limit && driverHolds3D(intensityInternalFormat, GL_LUMINANCE, x, y, z);
}

// A texture with its half level takes an eighth more: asked as one that much deeper.
static bool driverHoldsWithHalfLevel(int x, int y, int z)
{
    return driverHoldsIntensity(x, y, z) && driverHoldsIntensity(x, y, z + (z + 7) / 8);
}

// One texture where the driver holds the volume in one, else slabs (with non-power-of-two
// textures, which the slabs' sizes need). withHalfLevel: textures that also keep their half
// level (count 0 where none would hold, or without non-power-of-two textures).
static SlabLayout slabsFor(int sizeX, int sizeY, int sizeZ, bool withHalfLevel)
{
    if (!GLEW_EXT_texture3D || largestTextureSize(true) <= 0)
        return withHalfLevel ? SlabLayout{0} : SlabLayout();   // no 3D textures, or no driver to ask
    const int x = storageSize(sizeX), y = storageSize(sizeY), z = storageSize(sizeZ);
    if (!GLEW_ARB_texture_non_power_of_two)
        return !withHalfLevel && driverHoldsIntensity(x, y, z) ? SlabLayout() : SlabLayout{0};
    return planSlabs(x, y, z, withHalfLevel ? driverHoldsWithHalfLevel : driverHoldsIntensity, textureKnobs.forcedSlabVoxels);
}

// The driver's limits for the textures a volume of these sizes needs, checked before anything
// is replaced: an upload beyond them would fail after the old volume is gone.
static std::string textureRefusal(int sizeX, int sizeY, int sizeZ)
{
    const int x = storageSize(sizeX), y = storageSize(sizeY);
    const bool threeD = GLEW_EXT_texture3D && glTexImage3D != nullptr;
    const GLint limit = largestTextureSize(threeD);
    if (limit <= 0)
        return std::string();   // no driver to ask (no GL context): the upload reports
    const std::string refused = "The volume size " + sizeText(sizeX, sizeY, sizeZ) + " is not supported: ";
    if (!threeD && (x > limit || y > limit))
        return refused + "the largest 2D texture of this driver has " + std::to_string(limit) +
            " texels along each axis.";
    return std::string();   // in 3D a coarser level fits where the full one does not
}

// A gradient texture makes lit frames cheaper where it fits: in the memory available now beside
// the samples, and in one texture of the driver's.
static bool keepsGradientTexture(int sizeX, int sizeY, int sizeZ)
{
    const size_t voxels = size_t(sizeX) * size_t(sizeY) * size_t(sizeZ);
    size_t bytes = 0;
    if (__builtin_mul_overflow(voxels, gradientLoadBytesPerVoxel, &bytes) || !fitsInMemory(bytes))
        return false;
    const size_t textureBytes = voxels * (sizeof(uint16_t) + gradientTexelChannels * sizeof(uint16_t));
    if (textureBytes > textureBudget())
        return false;
    return !GLEW_EXT_texture3D ||
        driverHolds3D(gradientInternalFormat, GL_RGBA, storageSize(sizeX), storageSize(sizeY), storageSize(sizeZ));
}

// The half level beside the voxels: about an eighth more of texture memory within the budget,
// and of host memory for a driver that keeps its textures there.
static bool halfLevelFits(const Volume& volume)
{
    // The half level's texels, and the coarse gradients' (4 bytes a texel at a 64th of the voxels).
    const size_t levelBytes = volume.voxelCount() * sizeof(uint16_t) / 8 + volume.voxelCount() * 4 / 64;
    return volume.voxelCount() * sizeof(uint16_t) + levelBytes <= textureBudget() && fitsInMemory(levelBytes);
}

// What a volume of these sizes may not be: more than the memory available now once its
// textures are made beside its samples, or beyond the driver's textures. Asked before any sample is
// read, so that a short file with a large header is refused before memory is taken for it.
static std::string loadRefusal(int sizeX, int sizeY, int sizeZ)
{
    const size_t voxels = size_t(sizeX) * size_t(sizeY) * size_t(sizeZ);   // the reader checked it fits
    size_t bytes = 0;
    if (__builtin_mul_overflow(voxels, intensityLoadBytesPerVoxel, &bytes))
        return "The volume size does not fit the address space.";
    if (!fitsInMemory(bytes))
        return "The volume and its texture need " + memoryRefusal(bytes) + ".";
    return textureRefusal(sizeX, sizeY, sizeZ);
}

bool readAndUploadVolume(const std::string& path, std::string& error)
{
    return readAndUploadVolume(path, error, readVolumeFile);
}

bool readAndUploadVolume(const std::string& path, std::string& error, const VolumeFileReader& reader)
{
    Volume loaded;
    SamplePassOutputs made;
    if (!reader(path, loaded, &error, loadRefusal, &made))
        return false;
    chooseLabels(path, loaded, labelChoice);
    currentVolume = std::move(loaded);
    // Made in the read's pass; before the renderer objects, as the new transfer-function
    // editor classifies the bricks.
    brickGrid = std::move(made.brickGrid);
    volumeTextures.finer = std::move(made.finer);
    const bool finer = bool(volumeTextures.finer.twoSlices);
    renderState.sliceCountX = finer ? volumeTextures.finer.size[0] : currentVolume.sizeX;
    renderState.sliceCountY = finer ? volumeTextures.finer.size[1] : currentVolume.sizeY;
    renderState.sliceCountZ = finer ? volumeTextures.finer.size[2] : currentVolume.sizeZ;
    reportLoadProgress("Uploading textures");
    uploadIntensityTexture();
    return true;
}
