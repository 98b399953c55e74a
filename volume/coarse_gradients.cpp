#include "volume/coarse_gradients.h"

#include "gl/shader_constants.h"
#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "volume/gradients.h"
#include "volume/texels.h"
#include "volume/slice_worker.h"
#include "volume/volume.h"
#include "volume/volume_level.h"

#include <GL/glew.h>

bool coarseGradients = false;

// Each slice's 16-bit gradient texels, rounded to 10 bits a channel.
std::vector<uint32_t> coarseGradientTexels(const Volume& coarse)
{
    const size_t perSlice = size_t(coarse.sizeX) * size_t(coarse.sizeY);
    std::vector<uint32_t> texels(perSlice * size_t(coarse.sizeZ));
    forEachSlice(
        coarse.sizeZ, coarse.voxelCount() * 8,
        [&](int z) {
            std::vector<uint16_t> slice(perSlice * gradientTexelChannels);
            computeGradientTexels(coarse, z, 0, coarse.sizeY, slice.data());
            for (size_t i = 0; i < perSlice; ++i) {
                uint32_t packed = 3u << 30;
                for (int c = 0; c < 3; ++c)
                    packed |= ((uint32_t(slice[i * gradientTexelChannels + c]) * 1023u + 32767u) / 65535u) << (10 * c);
                texels[size_t(z) * perSlice + i] = packed;
            }
        },
        [](int) {});
    return texels;
}

// The coarse gradients' texture on the gradient unit (0: none); the load's gradient step makes
// it anew for every volume.
static GLuint coarseGradientTexture = 0;

void deleteCoarseGradients()
{
    if (coarseGradientTexture != 0)
        glDeleteTextures(1, &coarseGradientTexture);
    coarseGradientTexture = 0;
    coarseGradients = false;
}

static_assert(coarseGradientLevel >= 2, "the coarse gradients are made from the half level, halved again");

void uploadCoarseGradients(const Volume& halfLevel)
{
    deleteCoarseGradients();
    Volume coarse = halfLevelVolume(halfLevel);
    for (int level = 2; level < coarseGradientLevel; ++level)
        coarse = halfLevelVolume(coarse);
    const std::vector<uint32_t> texels = coarseGradientTexels(coarse);
    glActiveTextureARB(glTextureUnit(textureUnit::gradients));
    uploadTexture3D(coarseGradientTexture, GL_RGB10_A2, coarse.sizeX, coarse.sizeY, coarse.sizeZ, GL_RGBA,
        GL_UNSIGNED_INT_2_10_10_10_REV, texels.data(), GL_LINEAR);
    coarseGradients = glGetError() == GL_NO_ERROR;
    sendUniformInt(uniform::tex_gradients, textureUnit::gradients);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}

