#include "render/ray_caster.h"

#include "core/interactive_frames.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "gl/shader_program.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "render/render_geometry.h"

namespace {

// Every target covers every window pixel of the render area, so that gl_FragCoord addresses
// it directly whatever viewport the display callback chose inside that area.
void targetSize(int& width, int& height)
{
    width = windowState.viewportX + windowState.viewportWidth;
    height = windowState.viewportY + windowState.viewportHeight;
}

void defineTargetImage(GLuint texture, int width, int height)
{
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Makes the target of one pass current and cleared. The texture and its framebuffer are
// made once and kept; the image is reallocated only when the render area changed size, so
// a frame costs no allocation.
void beginTargetPass(GLenum unit, GLuint& texture, GLuint& framebuffer, TargetSize& size)
{
    int width = 0, height = 0;
    targetSize(width, height);
    glActiveTextureARB(unit);
    if (texture == 0)
        glGenTextures(1, &texture);
    if (size.width != width || size.height != height) {
        defineTargetImage(texture, width, height);
        size.width = width;
        size.height = height;
    } else {
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    }
    if (framebuffer == 0) {
        glGenFramebuffersEXT(1, &framebuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        glFramebufferTexture2DEXT(
            GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE_ARB, texture, 0);
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The product of the current projection and model-view matrices.
void currentModelViewProjection(double out[16])
{
    double modelView[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + row] * modelView[column * 4 + k];
            out[column * 4 + row] = sum;
        }
}

// Where the near plane cuts the box its front faces are clipped away; the cap in their place
// starts those rays on the near plane. It faces the eye, so the exit pass culls it.
void drawNearPlaneCap(const VolumeBox& box)
{
    double modelViewProjection[16];
    currentModelViewProjection(modelViewProjection);
    const NearPlaneCap cap = computeNearPlaneCap(box, modelViewProjection);
    if (cap.count == 0)
        return;
    glBegin(GL_POLYGON);
    for (int i = 0; i < cap.count; ++i) {
        const BoxVertex& vertex = cap.corners[i];
        glMultiTexCoord3f(
            glTextureUnit(boxCoordinateSet), vertex.texCoord[0], vertex.texCoord[1], vertex.texCoord[2]);
        glVertex3f(vertex.position[0], vertex.position[1], vertex.position[2]);
    }
    glEnd();
}

void deleteTarget(GLuint& texture, GLuint& framebuffer)
{
    if (framebuffer != 0)
        glDeleteFramebuffersEXT(1, &framebuffer);
    if (texture != 0)
        glDeleteTextures(1, &texture);
    framebuffer = 0;
    texture = 0;
}

}   // namespace

RayCaster::RayCaster(Light* light, ShaderProgram* shaderProgram)
    : light(light)
    , shaderProgram(shaderProgram)
    , axisVisible(renderState.showAxis != 0)
    , clipXMinus(&renderState.clipXMinus)
    , clipYMinus(&renderState.clipYMinus)
    , clipZMinus(&renderState.clipZMinus)
    , clipXPlus(&renderState.clipXPlus)
    , clipYPlus(&renderState.clipYPlus)
    , clipZPlus(&renderState.clipZPlus)
    , postprocessingEnabled(renderState.postprocessing == 1)
    , transferFunctionShown(renderState.showTransferFunction == 1)
{
}

// Each load makes a new caster; its window-sized images would otherwise pile up.
RayCaster::~RayCaster()
{
    deleteTarget(entryTexture, entryFramebuffer);
    deleteTarget(exitTexture, exitFramebuffer);
    deleteTarget(postprocessingTexture, postprocessingFramebuffer);
}

VolumeBox RayCaster::volumeBox() const
{
    const float minus[3] = {*clipXMinus, *clipYMinus, *clipZMinus};
    const float plus[3] = {*clipXPlus, *clipYPlus, *clipZPlus};
    return computeVolumeBox(grid.counts, grid.spacing, minus, plus);
}

void RayCaster::drawVolumeBox() const
{
    const VolumeBox box = volumeBox();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(box.centre[0], box.centre[1], box.centre[2]);
    glBegin(GL_QUADS);
    for (const BoxVertex& vertex : box.faceVertices()) {
        glMultiTexCoord3f(
            glTextureUnit(boxCoordinateSet), vertex.texCoord[0], vertex.texCoord[1], vertex.texCoord[2]);
        glVertex3f(vertex.position[0], vertex.position[1], vertex.position[2]);
    }
    glEnd();
    drawNearPlaneCap(box);
    glPopMatrix();
}

void RayCaster::renderEntryExit()
{
    // Front faces: where each pixel's ray enters the box.
    beginTargetPass(glTextureUnit(textureUnit::entryImage), entryTexture, entryFramebuffer, entrySize);
    shaderProgram->bind();
    shaderProgram->setUniformInt(uniform::renderpass, 1);
    drawVolumeBox();
    shaderProgram->setUniformInt(uniform::tex_entry, textureUnit::entryImage);

    // Back faces: where it leaves.
    beginTargetPass(glTextureUnit(textureUnit::exitImage), exitTexture, exitFramebuffer, exitSize);
    glCullFace(GL_FRONT);
    drawVolumeBox();
    shaderProgram->setUniformInt(uniform::tex_exit, textureUnit::exitImage);

    shaderProgram->unbind();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glCullFace(GL_BACK);
}

bool RayCaster::entryExitImagesFitWindow() const
{
    int width = 0, height = 0;
    targetSize(width, height);
    return entryTexture != 0 && entrySize.width == width && entrySize.height == height;
}

void RayCaster::drawPostprocessingQuad() const
{
    const PostprocessingQuad quad = computePostprocessingQuad(transferFunctionShown, windowState.viewportX,
        windowState.viewportY, windowState.viewportWidth, windowState.viewportHeight);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, quad.shiftY, 0.0f);
    glBegin(GL_QUADS);
    for (int corner = 0; corner < 4; ++corner) {
        glMultiTexCoord2f(
            glTextureUnit(quadCoordinateSet), quad.texCoords[corner][0], quad.texCoords[corner][1]);
        glVertex3f(quad.corners[corner][0], quad.corners[corner][1], quad.corners[corner][2]);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void RayCaster::render()
{
    // A size change without a reshape notice would leave the images misaligned with the
    // window, so it counts as dirty too.
    if (entryExitDirty || !entryExitImagesFitWindow()) {
        renderEntryExit();
        entryExitDirty = false;
    }
    if (postprocessingEnabled)
        beginTargetPass(glTextureUnit(textureUnit::postprocessingImage), postprocessingTexture,
            postprocessingFramebuffer, postprocessingSize);

    shaderProgram->bind();
    shaderProgram->setUniformInt(uniform::renderpass, 0);
    shaderProgram->setUniformFloat(uniform::stepFactor, interactiveFrames.stepFactor());
    drawVolumeBox();

    if (postprocessingEnabled) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        shaderProgram->setUniformInt(uniform::renderpass, 3);
        shaderProgram->setUniformInt(uniform::tex_postprocessing, textureUnit::postprocessingImage);
        drawPostprocessingQuad();
    }
    shaderProgram->unbind();
}
