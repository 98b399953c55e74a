/*
 * Keeps one light's colours, shininess and direction, and passes them to OpenGL. Colours and
 * shininess go to fixed-function light 0 and the front material as soon as they are set, from the
 * constructor on, so a GL context must already be current. The direction takes two steps: a new
 * orientation only recomputes the world direction here, and the shader sees it after a separate
 * send. Setters that reach GL also restart stillFrames.
 */
#include "render/light.h"

#include "core/still_frames.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

void sendLightColor(GLenum parameter, float r, float g, float b, float a)
{
    const GLfloat value[4] = {r, g, b, a};
    glLightfv(GL_LIGHT0, parameter, value);
    stillFrames.restart();
}

void sendLightColor(GLenum parameter, const Color& color)
{
    sendLightColor(parameter, color.red(), color.green(), color.blue(), color.alpha());
}

// Any other value (a typed -5, NaN) would be an invalid-value error at every frame.
void sendShininess(float exponent)
{
    // NaN fails the comparison, so it becomes 0 just as -5 does.
    const GLfloat shininess = exponent >= 0.0f ? std::min(exponent, maxSpecularExponent) : 0.0f;
    glMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    stillFrames.restart();
}

void setColorBytes(Color& color, float r, float g, float b)
{
    color.setRed(r);
    color.setGreen(g);
    color.setBlue(b);
}

}   // namespace

Light::Light(const Color& ambient, const Color& diffuse, const Color& specular, float& exponent)
    : ambient(ambient)
    , diffuse(diffuse)
    , specular(specular)
    , exponent(exponent)
    , orientation(new float[16])
    , lightDirWorld(new float[3])
    , lightDir(new float[3])
{
    // Indices 0, 5, 10 and 15 are the diagonal, giving the identity.
    for (int i = 0; i < 16; ++i)
        orientation[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    const float s = static_cast<float>(std::sqrt(2.0f) * 0.5f);
    lightDir[0] = lightDir[1] = lightDir[2] = -s;
    updateLightDirWorld();
    sendLightColor(GL_AMBIENT, this->ambient);
    sendLightColor(GL_DIFFUSE, this->diffuse);
    sendLightColor(GL_SPECULAR, this->specular);
    sendShininess(this->exponent);
}

Light::~Light()
{
    delete[] orientation;
    delete[] lightDirWorld;
    delete[] lightDir;
}

void Light::setAmbient(float r, float g, float b)
{
    setColorBytes(ambient, r, g, b);
    // GL gets the floats as passed, with alpha 1; the constructor sends the colour's own alpha.
    sendLightColor(GL_AMBIENT, r, g, b, 1.0f);
}

void Light::setDiffuse(float r, float g, float b)
{
    setColorBytes(diffuse, r, g, b);
    sendLightColor(GL_DIFFUSE, r, g, b, 1.0f);
}

void Light::setSpecular(float r, float g, float b)
{
    setColorBytes(specular, r, g, b);
    sendLightColor(GL_SPECULAR, r, g, b, 1.0f);
}

void Light::setExponent(float e)
{
    // The member keeps the raw value; only what GL receives is clamped.
    exponent = e;
    sendShininess(e);
}

void Light::setOrientation(const float* matrix16)
{
    for (int i = 0; i < 16; ++i)
        orientation[i] = matrix16[i];
    updateLightDirWorld();
}

void Light::updateLightDirWorld()
{
    const float* m = orientation;
    const float* d = lightDir;
    // Column-major rotation without the translation in m[12] to m[14]; the identity leaves about
    // -0.7071 in each component.
    lightDirWorld[0] = m[0] * d[0] + m[4] * d[1] + m[8] * d[2];
    lightDirWorld[1] = m[1] * d[0] + m[5] * d[1] + m[9] * d[2];
    lightDirWorld[2] = m[2] * d[0] + m[6] * d[1] + m[10] * d[2];
    std::cout << lightDirWorld[0] << "\n" << std::flush;
}

void Light::uploadLightDirection() const
{
    sendLightDirection();
    stillFrames.restart();
}

// Leaves stillFrames alone, unlike uploadLightDirection; shaderProgram must be set before the
// call.
void Light::sendLightDirection() const
{
    shaderProgram->bind();
    shaderProgram->setUniformFloat(uniform::lightDirWorldX, lightDirWorld[0]);
    shaderProgram->setUniformFloat(uniform::lightDirWorldY, lightDirWorld[1]);
    shaderProgram->setUniformFloat(uniform::lightDirWorldZ, lightDirWorld[2]);
    shaderProgram->unbind();
}
