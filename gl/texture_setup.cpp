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
    static const GLenum wraps[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int axis = 0; axis < axesOf(target); ++axis)
        glTexParameteri(target, wraps[axis], GL_CLAMP_TO_EDGE);
}
