#include "overlay/overlay_textures.h"

#include "gl/texture_setup.h"
#include "gl/texture_units.h"

namespace {

constexpr int paletteRow = 256;   // the shader's index % 256, index / 256

void uploadPalette(GLuint& texture, const std::vector<OverlayColor>& palette)
{
    const size_t rows = (palette.size() + paletteRow - 1) / paletteRow;
    std::vector<OverlayColor> texels(rows * paletteRow, OverlayColor{0, 0, 0, 0});
    std::copy(palette.begin(), palette.end(), texels.begin());
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, paletteRow, GLsizei(rows), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    setTextureFilters(GL_TEXTURE_2D, GL_NEAREST);
    clampTextureToEdge(GL_TEXTURE_2D);
}

}   // namespace

void deleteOverlayTextures(OverlayTextures& textures)
{
    glDeleteTextures(1, &textures.indices);
    glDeleteTextures(1, &textures.palette);
    textures = OverlayTextures();
}

bool uploadOverlayTextures(OverlayTextures& textures, int sizeX, int sizeY, int sizeZ,
    const std::vector<uint16_t>& indices, const std::vector<OverlayColor>& palette)
{
    deleteOverlayTextures(textures);
    while (glGetError() != GL_NO_ERROR) {
    }
    glActiveTextureARB(glTextureUnit(textureUnit::overlay));
    uploadTexture3D(textures.indices, GL_R16, sizeX, sizeY, sizeZ, GL_RED, GL_UNSIGNED_SHORT, indices.data(), GL_NEAREST);
    glActiveTextureARB(glTextureUnit(textureUnit::overlayPalette));
    uploadPalette(textures.palette, palette);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    if (glGetError() == GL_NO_ERROR)
        return true;
    deleteOverlayTextures(textures);
    return false;
}

void bindOverlayTextures(const OverlayTextures& textures)
{
    glActiveTextureARB(glTextureUnit(textureUnit::overlay));
    glBindTexture(GL_TEXTURE_3D, textures.indices);
    glActiveTextureARB(glTextureUnit(textureUnit::overlayPalette));
    glBindTexture(GL_TEXTURE_2D, textures.palette);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}
