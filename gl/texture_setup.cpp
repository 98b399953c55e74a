/*
 * Sets filters and edge clamping on whatever texture is bound to the target, and uploads 3D
 * textures through the same helpers. The upload leaves its texture bound.
 */
#include "gl/texture_setup.h"

GLint filterOfInterpolation(int interpolation) { return interpolation == 0 ? GL_LINEAR : GL_NEAREST; }

void setTextureFilters(GLenum target, GLint filter)
{
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

static int axesOf(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_1D:
        return 1;
    case GL_TEXTURE_3D:
        return 3;
    default:
        return 2;
    }
}

void clampTextureToEdge(GLenum target)
{
    // Ordered so that the first axesOf(target) entries are the target's own axes; a rectangle
    // texture stops before R.
    static const GLenum wraps[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int axis = 0; axis < axesOf(target); ++axis)
        glTexParameteri(target, wraps[axis], GL_CLAMP_TO_EDGE);
}

void uploadTexture3D(GLuint& texture, GLint internalFormat, int sizeX, int sizeY, int sizeZ, GLenum format,
    GLenum type, const void* texels, GLint filter)
{
    // A nonzero name is kept and its storage redefined, so the caller's handle stays valid.
    if (texture == 0)
        glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    // Rows of any length (a one-byte texel's rows are not whole words), the unpacking set back.
    GLint alignment = 4;
    // At alignment 4, GL would read a 3-byte row as 4 bytes and skew every later row.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, internalFormat, sizeX, sizeY, sizeZ, 0, format, type, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    setTextureFilters(GL_TEXTURE_3D, filter);
    clampTextureToEdge(GL_TEXTURE_3D);
}
