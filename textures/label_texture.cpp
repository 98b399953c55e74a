/*
 * Puts a label map on the GPU as two nearest-filtered textures and tells the shader through two
 * uniforms whether and how to read them. The texture names and the chosen hit texel live in
 * volumeTextures, where a zero labels name means there is no label map. An upload deletes the old
 * pair, makes the new one and then chooses the hit label, which sends the uniforms. Binding
 * touches the texture units alone, so a switch of volumes has to send the uniforms too.
 */
#include "textures/label_texture.h"

#include "core/console.h"
#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "textures/volume_textures.h"
#include "volume/label_map.h"

std::vector<uint8_t> labelColorTexels(const Volume& volume)
{
    std::vector<uint8_t> texels(65536 * 4);
    for (int texel = 0; texel < 65536; ++texel) {
        const LabelColor color = volume.labels->colorOf(labelOfTexel(volume, uint16_t(texel)));
        // Texel 258 starts at byte 1032: column 2 of row 1.
        uint8_t* out = &texels[size_t(texel) * 4];
        out[0] = color.r, out[1] = color.g, out[2] = color.b, out[3] = color.a;
    }
    return texels;
}

namespace {

void deleteLabelTextures()
{
    for (GLuint* texture : {&volumeTextures.labels, &volumeTextures.labelColors})
        if (*texture != 0) {
            glDeleteTextures(1, texture);
            *texture = 0;
        }
}

void uploadLabelColors(const Volume& volume)
{
    const std::vector<uint8_t> colors = labelColorTexels(volume);
    glActiveTextureARB(glTextureUnit(textureUnit::labelColors));
    glGenTextures(1, &volumeTextures.labelColors);
    glBindTexture(GL_TEXTURE_2D, volumeTextures.labelColors);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, colors.data());
    // Neighbours in the table are unrelated labels, so a blend would be the colour of neither.
    setTextureFilters(GL_TEXTURE_2D, GL_NEAREST);
    clampTextureToEdge(GL_TEXTURE_2D);
}

// A label that no texel stands for is hit nowhere: past every texel.
int hitTexelOf(const Volume& volume, int64_t label)
{
    const int texel = labelTexelOf(volume, label);
    if (texel < 0)
        printLine("- The label map holds no label " + std::to_string(label) + ": first hit finds nothing.");
    // The -1 is not passed on, because in hitLabelTexel it stands for any label.
    return texel < 0 ? 65536 : texel;
}

}   // namespace

void uploadLabelTextures(const Volume& volume, int64_t hitLabel)
{
    deleteLabelTextures();
    // Without 3D textures the slice view shows the 2D fallback slice, in densities.
    if (volume.labels && GLEW_EXT_texture3D) {
        glActiveTextureARB(glTextureUnit(textureUnit::labels));
        uploadTexture3D(volumeTextures.labels, intensityInternalFormat, volume.sizeX, volume.sizeY, volume.sizeZ,
            GL_LUMINANCE, GL_UNSIGNED_SHORT, labelTexels(volume).data(), GL_NEAREST);
        uploadLabelColors(volume);
        // One check covers both uploads: if either fails, both textures go, so labels are never
        // left without their colours.
        if (glGetError() != GL_NO_ERROR) {
            deleteLabelTextures();
            printLine("- The label map's textures do not fit: it is shown as a volume of densities.");
        }
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }
    // Runs without a label map too, so that the uniforms do not keep the last volume's state.
    chooseHitLabel(volume, hitLabel);
}

void chooseHitLabel(const Volume& volume, int64_t label)
{
    volumeTextures.hitLabelTexel = volumeTextures.labels != 0 && label != 0 ? hitTexelOf(volume, label) : -1;
    sendLabelUniforms();
}

void bindLabelTextures()
{
    glActiveTextureARB(glTextureUnit(textureUnit::labels));
    glBindTexture(GL_TEXTURE_3D, volumeTextures.labels);
    glActiveTextureARB(glTextureUnit(textureUnit::labelColors));
    glBindTexture(GL_TEXTURE_2D, volumeTextures.labelColors);
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}

void sendLabelUniforms()
{
    sendUniformInt(uniform::labelMap, volumeTextures.labels != 0 ? 1 : 0);
    sendUniformInt(uniform::hitLabelTexel, volumeTextures.hitLabelTexel);
}
