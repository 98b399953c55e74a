/*
 * Colours palette indices and keeps the result as one 3D texture on its own unit. An upload
 * deletes the texture before it, fills the new one slab by slab and reports whether GL accepted
 * it; binding later only selects that texture again. Both leave the intensity unit active.
 */
#include "overlay/overlay_textures.h"

#include "gl/texture_setup.h"
#include "gl/texture_units.h"

#include <algorithm>

namespace {

// Slices coloured and uploaded at a time: the colours of the whole volume are never held.
constexpr int slicesAtOnce = 16;

// An index past the palette's end becomes transparent black: with 3 entries, index 3 gives alpha
// 0.
OverlayColor colorOf(uint16_t index, const std::vector<OverlayColor>& palette)
{
    return index < palette.size() ? palette[index] : OverlayColor{0, 0, 0, 0};
}

}   // namespace

void deleteOverlayTextures(OverlayTextures& textures)
{
    glDeleteTextures(1, &textures.colors);
    textures = OverlayTextures();
}

bool uploadOverlayTextures(OverlayTextures& textures, int sizeX, int sizeY, int sizeZ,
    const std::vector<uint16_t>& indices, const std::vector<OverlayColor>& palette)
{
    deleteOverlayTextures(textures);
    // Errors left by earlier GL calls are drained, or the check at the end would blame this upload
    // for them.
    while (glGetError() != GL_NO_ERROR) { }
    glActiveTextureARB(glTextureUnit(textureUnit::overlay));
    // Null data only reserves the storage; the slabs below fill it.
    uploadTexture3D(
        textures.colors, GL_RGBA8, sizeX, sizeY, sizeZ, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, GL_NEAREST);
    const size_t slice = size_t(sizeX) * size_t(sizeY);
    std::vector<OverlayColor> colors(slice * slicesAtOnce);
    for (int z = 0; z < sizeZ; z += slicesAtOnce) {
        // The last slab may be thinner: 40 slices go up as 16, 16 and 8.
        const int depth = std::min(slicesAtOnce, sizeZ - z);
        const uint16_t* first = indices.data() + slice * size_t(z);
        std::transform(first, first + slice * size_t(depth), colors.begin(),
            [&palette](uint16_t index) { return colorOf(index, palette); });
        glTexSubImage3D(
            GL_TEXTURE_3D, 0, 0, 0, z, sizeX, sizeY, depth, GL_RGBA, GL_UNSIGNED_BYTE, colors.data());
    }
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    if (glGetError() == GL_NO_ERROR)
        return true;
    deleteOverlayTextures(textures);
    return false;
}

void bindOverlayTextures(const OverlayTextures& textures)
{
    glActiveTextureARB(glTextureUnit(textureUnit::overlay));
    glBindTexture(GL_TEXTURE_3D, textures.colors);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}
