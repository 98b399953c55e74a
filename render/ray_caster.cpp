#include "render/ray_caster.h"

#include "core/interactive_frames.h"
#include "core/render_state.h"
#include "core/still_frames.h"
#include "gl/shader_program.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "render/render_geometry.h"
#include "transfer/skip_table.h"
#include "textures/data_set.h"
#include "volume/volume_level.h"
#include "textures/crossing_bound_texture.h"
#include "textures/coarse_gradient_texture.h"

#include <algorithm>
#include <cmath>

namespace {

void defineTargetImage(GLuint texture, int width, int height, GLint internalFormat)
{
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Makes the target of one pass current and cleared. The texture and its framebuffer are
// made once and kept; the image is reallocated only when its size changes, so a frame costs
// no allocation.
void beginImagePass(GLenum unit, GLuint& texture, GLuint& framebuffer, TargetSize& size, int width, int height,
    GLint internalFormat = GL_RGBA8)
{
    glActiveTextureARB(unit);
    if (texture == 0)
        glGenTextures(1, &texture);
    if (size.width != width || size.height != height) {
        defineTargetImage(texture, width, height, internalFormat);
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

// draw() with identity model-view and projection matrices, the caller's put back after it.
template <class Draw> void withIdentityMatrices(Draw draw)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    draw();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// One quad over the whole viewport, facing the eye, in no depth.
void drawViewQuad()
{
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    withIdentityMatrices([] {
        glBegin(GL_QUADS);
        glVertex3f(-1.0f, -1.0f, 0.0f);
        glVertex3f(1.0f, -1.0f, 0.0f);
        glVertex3f(1.0f, 1.0f, 0.0f);
        glVertex3f(-1.0f, 1.0f, 0.0f);
        glEnd();
    });
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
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

// Folds what is drawn into the still frames' average: the shader scales the alpha it writes by
// the frame's weight w, and what the image held keeps 1 - w of its colour and alpha.
void blendIntoAverage(float weight)
{
    glBlendColor(0.0f, 0.0f, 0.0f, weight);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ONE, GL_ONE_MINUS_CONSTANT_ALPHA);
}

void blendOverWindow() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }

// The largest colour difference of two RGBA images of the same size; all of the range for any
// other. The window's alpha is not shown (and blending leaves it squared).
int largestColorDifference(const std::vector<GLubyte>& a, const std::vector<GLubyte>& b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3)
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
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

RayCaster::RayCaster(Light* light, ShaderProgram* shaderProgram, const RenderState& settings, StillFrames& still,
    const InteractiveFrames& interactive)
    : light(light)
    , shaderProgram(shaderProgram)
    , settings(settings)
    , still(still)
    , interactive(interactive)
{
    still.restart();
}

bool RayCaster::postprocessingEnabled() const { return settings.postprocessing == 1; }

// Every target covers every window pixel of the render area, so that gl_FragCoord addresses
// it directly whatever viewport the display callback chose inside that area.
TargetSize RayCaster::areaTargetSize() const { return TargetSize{area.x + area.width, area.y + area.height}; }

void RayCaster::beginAreaPass(
    GLenum unit, GLuint& texture, GLuint& framebuffer, TargetSize& size, GLint internalFormat)
{
    const TargetSize whole = areaTargetSize();
    beginImagePass(unit, texture, framebuffer, size, whole.width, whole.height, internalFormat);
}

// Each load makes a new caster; its window-sized images would otherwise pile up.
RayCaster::~RayCaster()
{
    deleteTarget(entryTexture, entryFramebuffer);
    deleteTarget(exitTexture, exitFramebuffer);
    deleteTarget(postprocessingTexture, postprocessingFramebuffer);
    deleteTarget(accumulationTexture, accumulationFramebuffer);
    deleteTarget(shownAverageTexture, shownAverageFramebuffer);
    deleteTarget(dragTexture, dragFramebuffer);
}

VolumeBox RayCaster::volumeBox() const
{
    const float minus[3] = {settings.clipXMinus, settings.clipYMinus, settings.clipZMinus};
    const float plus[3] = {settings.clipXPlus, settings.clipYPlus, settings.clipZPlus};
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

void RayCaster::renderEntryExit(const RenderArea& viewArea)
{
    area = viewArea;
    renderEntryExit(areaTargetSize());
}

void RayCaster::renderEntryExit(const TargetSize& images)
{
    // Front faces: where each pixel's ray enters the box.
    beginImagePass(glTextureUnit(textureUnit::entryImage), entryTexture, entryFramebuffer, entrySize,
        images.width, images.height);
    shaderProgram->bind();
    shaderProgram->setUniformInt(uniform::renderpass, modeValue(RenderPass::entryExit));
    drawVolumeBox();
    shaderProgram->setUniformInt(uniform::tex_entry, textureUnit::entryImage);

    // Back faces: where it leaves.
    beginImagePass(
        glTextureUnit(textureUnit::exitImage), exitTexture, exitFramebuffer, exitSize, images.width, images.height);
    glCullFace(GL_FRONT);
    drawVolumeBox();
    shaderProgram->setUniformInt(uniform::tex_exit, textureUnit::exitImage);

    shaderProgram->unbind();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glCullFace(GL_BACK);
}

void RayCaster::bindEntryExitImages() const
{
    glActiveTextureARB(glTextureUnit(textureUnit::entryImage));
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, entryTexture);
    glActiveTextureARB(glTextureUnit(textureUnit::exitImage));
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, exitTexture);
}

bool RayCaster::entryExitImagesFit(const TargetSize& images) const
{
    return entryTexture != 0 && entrySize.width == images.width && entrySize.height == images.height;
}

void RayCaster::drawPostprocessingQuad() const
{
    const PostprocessingQuad quad =
        computePostprocessingQuad(settings.edgeQuadBesideTransferWindow, area.x, area.y, area.width, area.height);
    withIdentityMatrices([&] {
        glTranslatef(0.0f, quad.shiftY, 0.0f);
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) {
            glMultiTexCoord2f(
                glTextureUnit(quadCoordinateSet), quad.texCoords[corner][0], quad.texCoords[corner][1]);
            glVertex3f(quad.corners[corner][0], quad.corners[corner][1], quad.corners[corner][2]);
        }
        glEnd();
    });
}

// The picture of a drag frame, reduction times smaller than the view (rounded up).
static TargetSize dragPictureSize(const GLint view[4], int reduction)
{
    return TargetSize{std::max(1, (view[2] + reduction - 1) / reduction), std::max(1, (view[3] + reduction - 1) / reduction)};
}

// A drag frame's picture (made like a full frame's, with the viewport on it) scaled up over
// the view, where the frame goes (the window or the post-processing target).
void RayCaster::scaleUpDragPicture(const GLint view[4], GLint destination)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(destination));
    glViewport(view[0], view[1], view[2], view[3]);
    shaderProgram->setUniformFloat(uniform::pixelScaleX, float(view[2]) / float(dragSize.width));
    shaderProgram->setUniformFloat(uniform::pixelScaleY, float(view[3]) / float(dragSize.height));
    shaderProgram->setUniformFloat(uniform::viewOriginX, float(view[0]));
    shaderProgram->setUniformFloat(uniform::viewOriginY, float(view[1]));
    shaderProgram->setUniformInt(uniform::renderpass, modeValue(RenderPass::dragScaleUp));
    drawViewQuad();
}

namespace {

// The ray-casting pass at the half level of the volume, and the voxels again after it: the
// textures' base level, the skip texture of that level and the coarse gradients where the
// gradients would be worked out from the densities. At level 0 it changes nothing.
class PassAtLevel {
public:
    PassAtLevel(ShaderProgram& program, int level)
        : program(program)
        , level(level)
        , gradients(program.choice.gradientsFromDensity)
    {
        if (level == 0)
            return;
        program.setUniformFloat(uniform::sampleLevel, float(level));
        readVolumeAtLevel(level);
        bindSkipTable(level);
        if (volumeTextures.coarseGradients)
            program.setUniformInt(uniform::gradientsFromDensity, coarseGradientSource);
    }
    ~PassAtLevel()
    {
        if (level == 0)
            return;
        if (volumeTextures.coarseGradients)
            program.setUniformInt(uniform::gradientsFromDensity, gradients);
        program.setUniformFloat(uniform::sampleLevel, 0.0f);
        readVolumeAtLevel(0);
        bindSkipTable(0);
    }
    PassAtLevel(const PassAtLevel&) = delete;
    PassAtLevel& operator=(const PassAtLevel&) = delete;

private:
    ShaderProgram& program;
    int level;
    int gradients;
};

}   // namespace

// The level of the volume's textures this frame's rays read: by the fixed step (the adaptive
// step follows the voxels themselves); only trilinear filtering reads the half level, and first
// hit finds its surface on the voxels (the half level would move it: four times the error of a
// first frame on the voxels, against a frame a quarter cheaper).
static int frameSampleLevel(const RenderState& settings, float stepFactor)
{
    const int levels = settings.interpolation == 0 ? volumeTextures.prefilteredLevels : 0;
    if (settings.stepmode != StepMode::fixed || settings.rendermode == RenderMode::firstHit)
        return 0;
    if (textureKnobs.forcedSampleLevel >= 0)
        return std::min(textureKnobs.forcedSampleLevel, levels);
    return sampleLevelFor(settings.stepSize * stepFactor, rayCastVolume(), levels);
}

void RayCaster::drawRayCasting(GLuint framebuffer, bool intoAverage, float weight)
{
    // A drag frame is drawn smaller, entry and exit images too, with the viewport on its
    // picture; full frames cover every window pixel.
    const int reduction = interactive.pixelReduction();
    GLint view[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, view);
    const TargetSize images = reduction > 1 ? dragPictureSize(view, reduction) : areaTargetSize();
    if (reduction > 1)
        glViewport(0, 0, images.width, images.height);
    // A size change without a reshape notice would leave the images misaligned with the
    // window, so it counts as dirty too.
    if (entryExitDirty || !entryExitImagesFit(images)) {
        renderEntryExit(images);
        entryExitDirty = false;
    }
    bindEntryExitImages();   // another view's may be on their units
    if (postprocessingEnabled())
        beginAreaPass(glTextureUnit(textureUnit::postprocessingImage), postprocessingTexture,
            postprocessingFramebuffer, postprocessingSize);
    else
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    GLint destination = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &destination);
    if (reduction > 1)
        beginImagePass(glTextureUnit(textureUnit::dragImage), dragTexture, dragFramebuffer, dragSize,
            images.width, images.height);

    shaderProgram->bind();
    shaderProgram->setUniformInt(uniform::renderpass, modeValue(RenderPass::rays));
    // First hit's still frames search the segments where the surface may lie, at their own step.
    const bool firstHitStillFrame = intoAverage && still.frames() > 0 && settings.rendermode == RenderMode::firstHit;
    if (firstHitStillFrame)
        prepareCrossingBounds(rayCastVolume(), volumeTextures.slabLayout.count == 1);
    const bool searchesCrossings = firstHitStillFrame && volumeTextures.crossingBoundsKept;
    const float stillStep = intoAverage && !searchesCrossings ? still.nextStepFactor() : 1.0f;
    const float stepFactor = interactive.stepFactor() * stillStep;
    shaderProgram->setUniformFloat(uniform::stepFactor, stepFactor);
    const int level = frameSampleLevel(settings, stepFactor);
    shaderProgram->setUniformFloat(uniform::stillFrameOffset, still.nextOffset());
    shaderProgram->setUniformInt(uniform::refineCrossings, searchesCrossings ? 1 : 0);
    shaderProgram->setUniformFloat(uniform::stillFrameWeight, postprocessingEnabled() ? 1.0f : weight);
    if (intoAverage && !postprocessingEnabled())
        blendIntoAverage(weight);
    {
        const PassAtLevel atLevel(*shaderProgram, level);
        drawVolumeBox();
    }
    if (reduction > 1)
        scaleUpDragPicture(view, destination);

    if (postprocessingEnabled()) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        shaderProgram->setUniformInt(uniform::renderpass, modeValue(RenderPass::edges));
        shaderProgram->setUniformInt(uniform::tex_postprocessing, textureUnit::postprocessingImage);
        shaderProgram->setUniformFloat(uniform::stillFrameWeight, weight);
        if (intoAverage)
            blendIntoAverage(weight);
        drawPostprocessingQuad();
    }
    blendOverWindow();
    shaderProgram->unbind();
}

// The camera, the render area and the pass sequence are the caster's to see; the settings and
// the data say themselves when they change (StillFrames::restart).
void RayCaster::restartOnNewView()
{
    ViewFrame view;
    currentModelViewProjection(view.modelViewProjection.data());
    glGetIntegerv(GL_VIEWPORT, view.viewport.data());
    view.postprocessing = postprocessingEnabled();
    if (!(view == lastView))
        still.restart();
    lastView = view;
}

// The largest change, in grey levels, that the last frame made to the average in the view, as
// the window's 8 bits show it over black. The average is drawn into an 8-bit image for that:
// reading it back is a copy, where the float image would be converted pixel by pixel.
float RayCaster::largestChangeOfAverage()
{
    beginAreaPass(glTextureUnit(textureUnit::accumulatedImage), shownAverageTexture, shownAverageFramebuffer,
        shownAverageSize);
    showStillFrames();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    averageNow.resize(size_t(viewport[2]) * size_t(viewport[3]) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(
        viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, averageNow.data());
    const int change = largestColorDifference(averageNow, averageBefore);
    averageNow.swap(averageBefore);
    return float(change);
}

bool RayCaster::addStillFrame()
{
    // The first frame of a view (the one after every change) is the frame without averaging,
    // straight to the window: the first finer frame takes its place in the average, so the
    // frames of a view that keeps changing cost what they do without averaging.
    if (still.frames() == 0) {
        drawRayCasting(0, false, 1.0f);
        averageBefore.clear();
        still.frameAdded(float(255));
        return false;
    }
    // A new average starts from an empty image: pixels that no ray reaches stay clear.
    if (still.frames() == 1)
        beginAreaPass(glTextureUnit(textureUnit::accumulatedImage), accumulationTexture,
            accumulationFramebuffer, accumulationSize, GL_RGBA32F_ARB);
    drawRayCasting(accumulationFramebuffer, true, still.nextWeight());
    still.frameAdded(largestChangeOfAverage());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return true;
}

// Drawn like the last pass of a frame, so that it meets the window's depth and blending alike.
void RayCaster::showStillFrames()
{
    glActiveTextureARB(glTextureUnit(textureUnit::accumulatedImage));
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, accumulationTexture);
    shaderProgram->bind();
    shaderProgram->setUniformInt(uniform::renderpass, modeValue(RenderPass::stillAverage));
    if (postprocessingEnabled())
        drawPostprocessingQuad();
    else
        drawVolumeBox();
    shaderProgram->unbind();
}

void RayCaster::render(const RenderArea& viewArea)
{
    area = viewArea;
    if (entryExitDirty)
        still.restart();
    // A drag's frames stay as cheap as they are, straight to the window; the average starts
    // again after the drag.
    if (!still.enabled || interactive.dragging()) {
        still.restart();
        drawRayCasting(0, false, 1.0f);
        return;
    }
    restartOnNewView();
    if (!still.converged() && !addStillFrame())
        return;   // drawn without the average
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    showStillFrames();
}
