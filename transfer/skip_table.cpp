/*
 * Condenses a lookup table and a brick grid into small 3D textures that tell which bricks are
 * fully transparent. OpacityRangeMaximum is built once per computeSkipTexels call and then answers
 * two range queries per brick. The results go into skipTextures, index 0 for the voxels and 1 for
 * the half level, from which bindSkipTable chooses.
 */
#include "transfer/skip_table.h"

#include "core/still_frames.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "volume/brick_grid.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

OpacityRangeMaximum::OpacityRangeMaximum(const uint8_t* rgbaTable, int texelCount)
    : texelCount(texelCount)
{
    levels.emplace_back(texelCount);
    for (int i = 0; i < texelCount; ++i)
        levels[0][i] = rgbaTable[4 * i + 3];
    for (int width = 2; width <= texelCount; width *= 2) {
        // This reference is fetched anew in each round and not used after push_back, which may
        // move the vectors it points into.
        const std::vector<uint8_t>& finer = levels.back();
        std::vector<uint8_t> level(texelCount - width + 1);
        for (size_t i = 0; i < level.size(); ++i)
            level[i] = std::max(finer[i], finer[i + width / 2]);
        levels.push_back(std::move(level));
    }
}

uint8_t OpacityRangeMaximum::largest(int first, int last) const
{
    first = std::clamp(first, 0, texelCount - 1);
    last = std::clamp(last, first, texelCount - 1);
    // Largest power of two that fits the range; two windows of that width, overlapping if need be,
    // cover it. For texels 3 to 8, k = 2 and the windows are 3 to 6 and 5 to 8. The clamps above
    // keep the length at 1 or more, as __builtin_clz is undefined for 0.
    const int k = 31 - __builtin_clz(unsigned(last - first + 1));
    return std::max(levels[k][first], levels[k][last - (1 << k) + 1]);
}

bool OpacityRangeMaximum::transparentBetween(int lo, int hi) const
{
    // A density d is looked up between texel floor(d * n - 0.5) and the next one.
    auto texelBelow = [&](int level) { return int(std::floor(level / 255.0 * texelCount - 0.5)); };
    // With 4096 texels, level 128 lies at 2055.5, so texels 2055 and 2056 count. Level 0 gives -1,
    // which largest clamps. An empty range (lo > hi) is reported as not transparent.
    return lo <= hi && largest(texelBelow(lo), texelBelow(hi) + 1) == 0;
}

std::vector<uint8_t> computeSkipTexels(const BrickGrid& grid, const uint8_t* rgbaTable, int texelCount)
{
    const OpacityRangeMaximum opacity(rgbaTable, texelCount);
    std::vector<uint8_t> texels(grid.levels.size());
    for (size_t i = 0; i < texels.size(); i += 4) {
        const uint8_t* brick = &grid.levels[i];
        texels[i] = brick[1];
        texels[i + 1] = brick[3];
        texels[i + 2] = opacity.transparentBetween(brick[0], brick[1]) ? 255 : 0;
        texels[i + 3] = opacity.transparentBetween(brick[2], brick[3]) ? 255 : 0;
    }
    return texels;
}

namespace {

void uploadSkipTexels(GLuint& texture, const BrickGrid& grid, const std::vector<uint8_t>& texels)
{
    uploadTexture3D(texture, GL_RGBA8, grid.countX, grid.countY, grid.countZ, GL_RGBA, GL_UNSIGNED_BYTE,
        texels.data(), GL_NEAREST);
}

}   // namespace

GLuint skipTextures[2] = {};

// Rebuilt for every new volume and transfer function, which the still frames start again for.
void uploadSkipTable(const BrickGrid& grid, const uint8_t* rgbaTable, int texelCount)
{
    stillFrames.restart();
    glActiveTextureARB(glTextureUnit(textureUnit::bricks));
    if (grid.halfLevel)
        uploadSkipTexels(skipTextures[1], *grid.halfLevel, computeSkipTexels(*grid.halfLevel, rgbaTable, texelCount));
    else if (skipTextures[1] != 0) {
        glDeleteTextures(1, &skipTextures[1]);
        // The zero makes bindSkipTable fall back to the voxel texture.
        skipTextures[1] = 0;
    }
    uploadSkipTexels(skipTextures[0], grid, computeSkipTexels(grid, rgbaTable, texelCount));
}

void bindSkipTable(int level)
{
    const GLuint texture = level > 0 && skipTextures[1] != 0 ? skipTextures[1] : skipTextures[0];
    glActiveTextureARB(glTextureUnit(textureUnit::bricks));
    glBindTexture(GL_TEXTURE_3D, texture);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}
