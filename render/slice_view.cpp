#include "render/slice_view.h"

#include "gl/shader_program.h"
#include "gl/texture_units.h"
#include "render/render_geometry.h"
#include "textures/value_texture.h"

#include <GL/glew.h>

void drawSlice(int direction, float position, const VolumeGrid& grid, const FullResolutionSlice& fullResolution)
{
    const bool substituted = fullResolution.texture != 0;
    const SliceQuad quad = computeSliceQuad(direction, substituted ? fullResolution.position : position, grid);
    const float w = quad.width * 0.5f;
    const float h = quad.height * 0.5f;
    const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};

    shaderProgram->bind();
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    if (substituted)
        glBindTexture(GL_TEXTURE_3D, fullResolution.texture);
    if (fullResolution.valueTexture != 0) {
        glActiveTextureARB(glTextureUnit(textureUnit::values));
        glBindTexture(GL_TEXTURE_3D, fullResolution.valueTexture);
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    for (int corner = 0; corner < 4; ++corner) {
        glTexCoord3f(quad.texCoords[corner][0], quad.texCoords[corner][1], quad.texCoords[corner][2]);
        glVertex3f(corners[corner][0], corners[corner][1], -1.0f);
    }
    glEnd();
    shaderProgram->unbind();
    glPopMatrix();
    if (substituted)
        glBindTexture(GL_TEXTURE_3D, volumeTextures.intensity);   // the volume's own again
    if (fullResolution.valueTexture != 0) {
        glActiveTextureARB(glTextureUnit(textureUnit::values));
        glBindTexture(GL_TEXTURE_3D, volumeTextures.values);
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }
}
