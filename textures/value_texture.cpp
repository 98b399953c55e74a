/*
 * Decides whether a scan's own values get a 3D texture beside the others, and replaces the last
 * volume's with it. The name in volumeTextures.values is the one record of success, and the
 * rayValues uniform follows it.
 */
#include "textures/value_texture.h"

#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "core/render_state.h"
#include "volume/texels.h"

bool keepsValueTexture(const Volume& volume, const VolumeTextures& layout, size_t budget)
{
    // Bytes per voxel: 12 with a four-channel gradient texture, 4 without, so 512 x 512 x 512
    // voxels need 1536 or 512 MiB.
    const size_t texelBytes = sizeof(uint16_t) * (2 + (layout.gradientsFromDensity ? 0 : gradientTexelChannels));
    size_t bytes = 0;
    // A wrapped product could look small enough to fit, so overflow counts as too large.
    if (__builtin_mul_overflow(volume.voxelCount(), texelBytes, &bytes))
        return false;
    return volume.values.known() && layout.shownLevel == 0 && layout.slabLayout.count <= 1 &&
        layout.prefilteredLevels == 0 && bytes <= budget;
}

void uploadValueTexture(const Volume& volume, bool kept)
{
    if (volumeTextures.values != 0)
        glDeleteTextures(1, &volumeTextures.values);
    volumeTextures.values = 0;
    if (kept) {
        glActiveTextureARB(glTextureUnit(textureUnit::values));
        uploadTexture3D(volumeTextures.values, intensityInternalFormat, volume.sizeX, volume.sizeY, volume.sizeZ, GL_LUMINANCE,
            GL_UNSIGNED_SHORT, volume.values.samples.data(), filterOfInterpolation(renderState.interpolation));
        // A refused upload ends like a volume not kept: name 0, rayValues 0.
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &volumeTextures.values);
            volumeTextures.values = 0;
        }
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }
    sendUniformInt(uniform::rayValues, volumeTextures.values != 0 ? 1 : 0);
}
