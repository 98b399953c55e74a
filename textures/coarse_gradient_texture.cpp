/*
 * Halves the half level further on the processor, turns the result into packed gradient texels and
 * keeps them as a linearly filtered texture on the gradient unit.
 */
#include "textures/coarse_gradient_texture.h"

#include "gl/shader_constants.h"
#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "textures/volume_textures.h"
#include "volume/coarse_gradients.h"
#include "volume/volume.h"
#include "volume/volume_level.h"

#include <GL/glew.h>


void deleteCoarseGradients()
{
    if (volumeTextures.coarseGradientTexture != 0)
        glDeleteTextures(1, &volumeTextures.coarseGradientTexture);
    volumeTextures.coarseGradientTexture = 0;
    volumeTextures.coarseGradients = false;
}

static_assert(coarseGradientLevel >= 2, "the coarse gradients are made from the half level, halved again");

void uploadCoarseGradients(const Volume& halfLevel)
{
    deleteCoarseGradients();
    Volume coarse = halfLevelVolume(halfLevel);
    // coarse is already level 2 here, so a coarseGradientLevel of 2 skips the loop and 3 halves
    // once more.
    for (int level = 2; level < coarseGradientLevel; ++level)
        coarse = halfLevelVolume(coarse);
    const std::vector<uint32_t> texels = coarseGradientTexels(coarse);
    glActiveTextureARB(glTextureUnit(textureUnit::gradients));
    uploadTexture3D(volumeTextures.coarseGradientTexture, GL_RGB10_A2, coarse.sizeX, coarse.sizeY, coarse.sizeZ, GL_RGBA,
        GL_UNSIGNED_INT_2_10_10_10_REV, texels.data(), GL_LINEAR);
    // Decides what bindVolumeTextures puts on the gradient unit: this texture, or the full
    // gradient one.
    volumeTextures.coarseGradients = glGetError() == GL_NO_ERROR;
    sendUniformInt(uniform::tex_gradients, textureUnit::gradients);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}

