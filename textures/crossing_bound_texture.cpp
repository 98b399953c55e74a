/*
 * Computes a volume's crossing bounds on first request and keeps them as an unfiltered texture,
 * with one flag for having been asked for and another for the upload having worked.
 */
#include "textures/crossing_bound_texture.h"

#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "textures/volume_textures.h"
#include "volume/crossing_bounds.h"
#include "volume/volume.h"

#include <GL/glew.h>

#include <new>
#include <vector>


void deleteCrossingBounds()
{
    if (volumeTextures.boundsTexture != 0)
        glDeleteTextures(1, &volumeTextures.boundsTexture);
    volumeTextures.boundsTexture = 0;
    volumeTextures.crossingBoundsKept = false;
    volumeTextures.crossingBoundsAskedFor = false;
}

void prepareCrossingBounds(const Volume& rayCast, bool inOneTexture)
{
    if (volumeTextures.crossingBoundsAskedFor)
        return;
    // Set even when the volume is in slabs, so later frames return at once until
    // deleteCrossingBounds clears it.
    volumeTextures.crossingBoundsAskedFor = true;
    if (inOneTexture)
        uploadCrossingBounds(rayCast);
}

void uploadCrossingBounds(const Volume& volume)
{
    deleteCrossingBounds();
    // deleteCrossingBounds has just cleared this. It is set again before the work, so that running
    // out of memory or a refusing driver is not tried anew at each frame.
    volumeTextures.crossingBoundsAskedFor = true;
    std::vector<uint8_t> levels;
    try {
        levels = crossingBoundLevels(volume);
    } catch (const std::bad_alloc&) {
        return;   // no memory for them now: first hit's still frames march as they would without
    }
    glActiveTextureARB(glTextureUnit(textureUnit::crossingBounds));
    uploadTexture3D(volumeTextures.boundsTexture, GL_RGBA8, crossingBoundBlocksFor(volume.sizeX), crossingBoundBlocksFor(volume.sizeY),
        crossingBoundBlocksFor(volume.sizeZ), GL_RGBA, GL_UNSIGNED_BYTE, levels.data(), GL_NEAREST);
    volumeTextures.crossingBoundsKept = glGetError() == GL_NO_ERROR;
    sendUniformInt(uniform::tex_crossingbounds, textureUnit::crossingBounds);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}
