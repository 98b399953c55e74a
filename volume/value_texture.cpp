/*
 * Keeps a second 3D texture, holding the scan's own values, beside a single full-resolution
 * intensity texture when the budget has room for both. The rayValues uniform is sent on every
 * upload, so the shader follows whether the texture exists.
 */
#include "volume/value_texture.h"

#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "core/render_state.h"
#include "volume/data_set.h"
#include "volume/texels.h"

GLuint valueTexture = 0;

bool keepsValueTexture(const Volume& volume, const TextureLayout& layout, size_t budget)
{
    // Intensity and value take 2 bytes each, a gradient texel 8 more: 4 bytes a voxel without
    // gradients, 12 with them.
    const size_t texelBytes = sizeof(uint16_t) * (2 + (layout.gradientTexture ? gradientTexelChannels : 0));
    size_t bytes = 0;
    if (__builtin_mul_overflow(volume.voxelCount(), texelBytes, &bytes))
        return false;
    return volume.values.known() && layout.shownLevel == 0 && layout.slabCount <= 1 &&
        layout.prefilteredLevels == 0 && bytes <= budget;
}

void uploadValueTexture(const Volume& volume, bool kept)
{
    if (valueTexture != 0)
        glDeleteTextures(1, &valueTexture);
    valueTexture = 0;
    if (kept) {
        glActiveTextureARB(glTextureUnit(textureUnit::values));
        uploadTexture3D(valueTexture, intensityInternalFormat, volume.sizeX, volume.sizeY, volume.sizeZ, GL_LUMINANCE,
            GL_UNSIGNED_SHORT, volume.values.samples.data(), filterOfInterpolation(renderState.interpolation));
        // A GL error here drops the texture, and the 0 left in valueTexture switches rayValues off
        // below.
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &valueTexture);
            valueTexture = 0;
        }
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }
    sendUniformInt(uniform::rayValues, valueTexture != 0 ? 1 : 0);
}
