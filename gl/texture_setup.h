// The parameters the host gives its textures, in one place: the volume load, the
// interpolation control, the lookup tables, the benchmark and the GL tests all set them here.
// Each applies to the texture bound to target on the active unit.
#pragma once

#include <GL/glew.h>

// The panel's interpolation choice as a filter: 0 trilinear (GL_LINEAR), else nearest.
GLint filterOfInterpolation(int interpolation);

// The minification and magnification filter.
void setTextureFilters(GLenum target, GLint filter);

// GL_CLAMP_TO_EDGE on every axis the target has (s; s and t; s, t and r for 3D).
void clampTextureToEdge(GLenum target);

// A 3D texture of these texels on the active unit, made where texture is 0, with this filter and
// its edges clamped.
void uploadTexture3D(GLuint& texture, GLint internalFormat, int sizeX, int sizeY, int sizeZ, GLenum format,
    GLenum type, const void* texels, GLint filter);
