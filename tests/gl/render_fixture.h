// Shared set-up of the renderer's GL tests: small volumes generated in memory and uploaded the
// way the load sequence leaves them (intensity on unit 0, gradients on unit 4, in its internal
// formats), a transfer function on unit 3 (with its pre-integrated table on unit 6), the per-load renderer objects, one frame drawn like
// the display callback does, and pixel/texture read-back. Self-contained so that it does not
// depend on the load sequence.
//
// Index of this file:
// [SECTION] Density fields and colours
// [SECTION] Images
// [SECTION] Scenes
// [SECTION] RenderFixture: set-up, viewport and uniforms
// [SECTION] RenderFixture: volumes
// [SECTION] RenderFixture: the transfer function
// [SECTION] RenderFixture: frames and read-back
// [SECTION] RenderFixture: textures and state kept across tests

#pragma once

#include "scene/scene.h"
#include "scene/view_layout.h"
#include "core/render_context.h"
#include "core/render_state.h"
#include "core/interactive_frames.h"
#include "core/still_frames.h"
#include "core/window_state.h"
#include "gl/shader_constants.h"
#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"
#include "render/render_objects.h"
#include "render/slice_view.h"
#include "tests/support/gl_context.h"
#include "tools/volume_shapes.h"
#include "transfer/lookup_texture.h"
#include "transfer/skip_table.h"
#include "volume/brick_grid.h"
#include "textures/data_set.h"
#include "volume/gradients.h"
#include "volume/volume.h"
#include "textures/crossing_bound_texture.h"
#include "volume/volume_bricks.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace render_test {

// [SECTION] Density fields and colours ----------------------------------------------------

// Density as a function of the voxel centre's texture coordinate (0..1 per axis).
using DensityField = std::function<float(float u, float v, float w)>;
using Rgba = std::array<uint8_t, 4>;

inline float distanceFromCentre(float u, float v, float w)
{
    return std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) + (w - 0.5f) * (w - 0.5f));
}

// 1 at the centre, falling linearly to 0 at the radius: the brightest point is the centre.
inline DensityField coneBall(float radius)
{
    return [radius](float u, float v, float w) {
        return std::max(0.0f, 1.0f - distanceFromCentre(u, v, w) / radius);
    };
}

// A ball of constant density with a one-voxel soft edge.
inline DensityField solidBall(float radius, float density, int size)
{
    return [=](float u, float v, float w) {
        float edge = (radius - distanceFromCentre(u, v, w)) * size + 0.5f;
        return density * std::min(1.0f, std::max(0.0f, edge));
    };
}

// Skin faint and orange, bone opaque and white: what a user would set for the demo head.
inline Rgba demoTransfer(float v)
{
    auto ramp = [](float x, float from, float to) {
        return std::min(1.0f, std::max(0.0f, (x - from) / (to - from)));
    };
    float skin = ramp(v, 0.12f, 0.2f) * 0.06f;
    float bone = ramp(v, 0.5f, 0.8f);
    float alpha = std::max(skin, bone * 0.8f);
    float r = 1.0f, g = 0.6f + 0.4f * bone, b = 0.4f + 0.6f * bone;
    return Rgba{uint8_t(r * 255), uint8_t(g * 255), uint8_t(b * 255), uint8_t(alpha * 255)};
}

// [SECTION] Images ------------------------------------------------------------------------

// The largest difference of any channel of any pixel (images of the same size).
inline int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // bottom row first
    Rgba at(int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int grey(int x, int y) const { return at(x, y)[0]; }
};

inline void saveImage(const Image& image, const std::string& path)
{
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    std::vector<uint8_t> opaque = image.rgba;
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    ilTexImage(image.width, image.height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, opaque.data());
    ilEnable(IL_FILE_OVERWRITE);
    ilSaveImage(path.c_str());
    ilDeleteImages(1, &name);
}

inline Image readRectangleTexture(GLuint texture)
{
    Image image;
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_WIDTH, &image.width);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_HEIGHT, &image.height);
    image.rgba.resize(size_t(image.width) * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

// [SECTION] Scenes ------------------------------------------------------------------------

// One picture setting: method, lighting, step mode, post-processing and iso value.
struct PictureSetting {
    const char* name;
    int rendermode, lighting, stepmode, postprocessing;
    float iso;
};

inline const std::vector<PictureSetting>& everyMethod()
{
    static const std::vector<PictureSetting> scenes = {
        {"compositing", 0, 0, 1, 0, 0},
        {"compositing lit", 0, 1, 1, 0, 0},
        {"compositing adaptive", 0, 0, 0, 0, 0},
        {"compositing lit postprocessed", 0, 1, 0, 1, 0},
        {"x-ray", 1, 0, 1, 0, 0},
        {"mip", 2, 0, 1, 0, 0},
        {"mip postprocessed", 2, 0, 0, 1, 0},
        {"first hit bone", 3, 0, 1, 0, 0.5f},
        {"first hit skin", 3, 0, 0, 0, 0.15f},
        {"reference", 4, 0, 1, 0, 0},
    };
    return scenes;
}

// [SECTION] RenderFixture: set-up, viewport and uniforms ----------------------------------

class RenderFixture : public ::testing::Test {
public:
    static constexpr int viewSize = 256;

protected:
    void SetUp() override
    {
        ensureGlContext();
        savedRender = renderState;
        savedWindow = windowState;
        setViewport(0, 0, viewSize, viewSize);
        renderState.modi = Modi::volume;
        renderState.showAxis = 0;
        renderState.postprocessing = 0;
        renderState.showTransferFunction = 0;
        std::fill(rotation, rotation + 16, 0.0f);
        rotation[0] = rotation[5] = rotation[10] = rotation[15] = 1.0f;
        translation[0] = translation[1] = 0.0f;
        light =
            new Light(Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1), renderState.specularExponent);
        rayCaster = new RayCaster(light, shaderProgram, renderState, stillFrames, interactiveFrames);
        zoom = 1.0f;
        camera = new Camera(rotation, &zoom, translation);
        renderContext->light = light;
        renderContext->rayCaster = rayCaster;
        renderContext->camera = camera;
        setUniformInt(uniform::modi, 1);
        setMethod(2);
        setUniformInt(uniform::stepmode, 1);
        setUniformFloat(uniform::dz, 0.005f);
        setUniformInt(uniform::lighting, 0);
        setUniformInt(uniform::applytransfer, 0);
        setLightTravel(-1, -1, -1);
        setTransferFunction([](float v) { return Rgba{255, 255, 255, uint8_t(v * 255)}; });
    }

    void TearDown() override
    {
        if (renderContext->rayCaster == rayCaster)
            renderContext->rayCaster = nullptr;
        if (renderContext->camera == camera)
            renderContext->camera = nullptr;
        if (renderContext->light == light)
            renderContext->light = nullptr;
        delete rayCaster;
        delete camera;
        delete light;
        renderState = savedRender;
        windowState = savedWindow;
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }

    void setViewport(int x, int y, int width, int height)
    {
        windowState.viewportX = x;
        windowState.viewportY = y;
        windowState.viewportWidth = width;
        windowState.viewportHeight = height;
    }

    static void setUniformInt(const char* name, int value) { sendUniformInt(name, value); }
    static void setUniformFloat(const char* name, float value) { sendUniformFloat(name, value); }
    static void setMethod(int rendermode)
    {
        defaultScene().setMethod(RenderMode(rendermode));
    }

    // The direction the light travels, in the box's frame whatever the camera's turn: the
    // "lightDirWorld" that the turn takes there (the light turns with the camera).
    void setLightTravel(float x, float y, float z)
    {
        lightTravel[0] = x, lightTravel[1] = y, lightTravel[2] = z;
        shaderProgram->bind();
        shaderProgram->setUniformFloat(uniform::lightDirWorldX, rotation[0] * x + rotation[4] * y + rotation[8] * z);
        shaderProgram->setUniformFloat(uniform::lightDirWorldY, rotation[1] * x + rotation[5] * y + rotation[9] * z);
        shaderProgram->setUniformFloat(uniform::lightDirWorldZ, rotation[2] * x + rotation[6] * y + rotation[10] * z);
        shaderProgram->unbind();
    }

    // [SECTION] RenderFixture: volumes ----------------------------------------------------

    void uploadVolume(int sizeX, int sizeY, int sizeZ, const DensityField& field)
    {
        std::vector<float> samples(size_t(sizeX) * sizeY * sizeZ);
        for (int z = 0; z < sizeZ; ++z)
            for (int y = 0; y < sizeY; ++y)
                for (int x = 0; x < sizeX; ++x)
                    samples[(size_t(z) * sizeY + y) * sizeX + x] =
                        field((x + 0.5f) / sizeX, (y + 0.5f) / sizeY, (z + 0.5f) / sizeZ);
        uploadSamples(sizeX, sizeY, sizeZ, std::move(samples));
    }

    void uploadSamples(int sizeX, int sizeY, int sizeZ, std::vector<float> samples)
    {
        currentVolume.sizeX = sizeX;
        currentVolume.sizeY = sizeY;
        currentVolume.sizeZ = sizeZ;
        currentVolume.spacingX = currentVolume.spacingY = currentVolume.spacingZ = 1.0f;
        currentVolume.samples = volumeOfDensities(sizeX, sizeY, sizeZ, samples).samples;
        renderState.sliceCountX = sizeX;
        renderState.sliceCountY = sizeY;
        renderState.sliceCountZ = sizeZ;
        rayCaster->grid = volumeGridOf(currentVolume);
        // The floats themselves: the driver makes the same texels of them.
        upload3D(textureUnit::intensity, volumeTexture(), intensityInternalFormat, GL_LUMINANCE, samples.data());
        std::vector<float> packed = packedGradients(samples);
        upload3D(textureUnit::gradients, gradientsTexture(), gradientInternalFormat, GL_RGBA, packed.data());
        computeBrickGrid(currentVolume, brickGrid);
        uploadSkipTable(brickGrid, lookupTable().data(), lookupTexelCount);
        uploadCrossingBounds(currentVolume);
        shaderProgram->bind();
        shaderProgram->setUniformInt(uniform::tex_intensity, textureUnit::intensity);
        shaderProgram->setUniformInt(uniform::tex_gradients, textureUnit::gradients);
        shaderProgram->setUniformFloat(uniform::largestGradient, largestGradient(currentVolume));
        shaderProgram->unbind();
        sendVoxelShape(currentVolume);
    }

    // The generated head, as the load sequence would leave it.
    void uploadDemoHead(int sizeX, int sizeY, int sizeZ)
    {
        std::vector<uint16_t> raw = makeVolumeShape(VolumeShape::Demo, sizeX, sizeY, sizeZ);
        std::vector<float> samples(raw.begin(), raw.end());
        for (float& s : samples)
            s /= 4095.0f;
        uploadSamples(sizeX, sizeY, sizeZ, std::move(samples));
    }

    // Turns the demo head's face (-y) towards the eye on the diagonal, the top (+z) upwards.
    void turnFaceToEye()
    {
        const float turn[16] = {0.7071f, 0, -0.7071f, 0, -0.5774f, -0.5774f, -0.5774f, 0, -0.4082f, 0.8165f,
            -0.4082f, 0, 0, 0, 0, 1};
        std::copy(turn, turn + 16, rotation);
        rayCaster->entryExitDirty = true;
        setLightTravel(lightTravel[0], lightTravel[1], lightTravel[2]);   // where it was on the box
    }

    // The small demo head with the demo transfer function, face to the eye, lit from the side.
    void showDemoHead()
    {
        uploadDemoHead(96, 96, 72);
        setTransferFunction(demoTransfer);
        turnFaceToEye();
        setLightTravel(0.4f, 0.8f, -0.5f);
    }

    // The same as uploadVolume for volumes too large for float copies on the host: the samples
    // and their central-difference gradients go up slice by slice as 16-bit values, the
    // textures' own formats.
    void uploadLargeVolume(int size, const DensityField& field)
    {
        currentVolume.sizeX = currentVolume.sizeY = currentVolume.sizeZ = size;
        currentVolume.spacingX = currentVolume.spacingY = currentVolume.spacingZ = 1.0f;
        currentVolume.samples.clear();
        renderState.sliceCountX = renderState.sliceCountY = renderState.sliceCountZ = size;
        rayCaster->grid = volumeGridOf(currentVolume);
        upload3D(textureUnit::intensity, volumeTexture(), intensityInternalFormat, GL_LUMINANCE, nullptr);
        upload3D(textureUnit::gradients, gradientsTexture(), gradientInternalFormat, GL_RGBA, nullptr);
        const size_t area = size_t(size) * size;
        std::vector<std::vector<float>> slices(3, std::vector<float>(area));
        auto fill = [&](std::vector<float>& slice, int z) {
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    slice[size_t(y) * size + x] =
                        field((x + 0.5f) / size, (y + 0.5f) / size, (z + 0.5f) / size);
        };
        fill(slices[1], 0);
        slices[0] = slices[1];
        std::vector<uint16_t> intensity(area), packed(area * 4);
        float largest = 0.0f;   // squared gradient per voxel step
        for (int z = 0; z < size; ++z) {
            if (z + 1 < size)
                fill(slices[2], z + 1);
            const std::vector<float>& below = slices[0];
            const std::vector<float>& here = slices[1];
            const std::vector<float>& above = z + 1 < size ? slices[2] : slices[1];
            const float spanZ = float((z > 0) + (z + 1 < size));
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const size_t i = size_t(y) * size + x;
                    auto difference = [&](float up, float down, float span) {
                        return span > 0 ? (up - down) / span : 0.0f;
                    };
                    const float g[3] = {difference(here[x + 1 < size ? i + 1 : i], here[x > 0 ? i - 1 : i],
                                            float((x > 0) + (x + 1 < size))),
                        difference(here[y + 1 < size ? i + size : i], here[y > 0 ? i - size : i],
                            float((y > 0) + (y + 1 < size))),
                        difference(above[i], below[i], spanZ)};
                    largest = std::max(largest, g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
                    intensity[i] = uint16_t(std::lround(std::clamp(here[i], 0.0f, 1.0f) * 65535.0f));
                    for (int axis = 0; axis < 3; ++axis)
                        packed[i * 4 + axis] =
                            uint16_t(std::lround(std::clamp((g[axis] + 1.0f) * 0.5f, 0.0f, 1.0f) * 65535.0f));
                    packed[i * 4 + 3] = intensity[i];
                }
            glActiveTextureARB(glTextureUnit(textureUnit::intensity));
            glBindTexture(GL_TEXTURE_3D, volumeTexture());
            glTexSubImage3D(
                GL_TEXTURE_3D, 0, 0, 0, z, size, size, 1, GL_LUMINANCE, GL_UNSIGNED_SHORT, intensity.data());
            glActiveTextureARB(glTextureUnit(textureUnit::gradients));
            glBindTexture(GL_TEXTURE_3D, gradientsTexture());
            glTexSubImage3D(
                GL_TEXTURE_3D, 0, 0, 0, z, size, size, 1, GL_RGBA, GL_UNSIGNED_SHORT, packed.data());
            std::swap(slices[0], slices[1]);
            std::swap(slices[1], slices[2]);
        }
        // No samples on the host to find empty bricks in: every brick may hold any density,
        // so that no ray skips anything.
        resizeBrickGrid(brickGrid, currentVolume);
        for (size_t i = 0; i < brickGrid.levels.size(); i += 4)
            brickGrid.levels[i + 1] = brickGrid.levels[i + 3] = 255;
        uploadSkipTable(brickGrid, lookupTable().data(), lookupTexelCount);
        setUniformFloat(uniform::largestGradient, std::sqrt(largest) * float(size));   // per box unit
        sendVoxelShape(currentVolume);
    }

    // [SECTION] RenderFixture: the transfer function --------------------------------------

    // lookupTexelCount texels on unit 3 from a colour per density.
    static void setTransferFunction(const std::function<Rgba(float)>& colorOf)
    {
        static GLuint texture = 0;
        std::vector<uint8_t>& table = lookupTable();
        table.assign(lookupTexelCount * 4, 0);
        for (int i = 0; i < lookupTexelCount; ++i) {
            Rgba c = colorOf(i / float(lookupTexelCount - 1));
            std::copy(c.begin(), c.end(), table.begin() + i * 4);
        }
        static GLuint segments = 0;
        std::vector<float> scratch;
        uploadTransferTextures(table.data(), brickGrid, texture, scratch, segments);
        shaderProgram->bind();
        shaderProgram->setUniformInt(uniform::tex_transfer, textureUnit::transferFunction);
        shaderProgram->setUniformInt(uniform::tex_preintegrated, textureUnit::preintegrated);
        shaderProgram->unbind();
    }

    // [SECTION] RenderFixture: frames and read-back ---------------------------------------

    Image renderScene(const PictureSetting& scene)
    {
        setMethod(scene.rendermode);
        setUniformInt(uniform::lighting, scene.lighting);
        defaultScene().setStepMode(StepMode(scene.stepmode));
        setUniformFloat(uniform::isoValue, scene.iso);
        renderState.postprocessing = scene.postprocessing;
        return renderFrame();
    }

    // One frame of the volume-rendering view as the display callback draws it, the first of
    // its still frames: the picture without averaging.
    Image renderFrame()
    {
        stillFrames.restart();
        return renderNextFrame();
    }

    // The view's next frame as the display callback draws it: one more still frame of the
    // average, unless something changed since the last one.
    Image renderNextFrame()
    {
        const WindowState& w = windowState;
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glViewport(w.viewportX, w.viewportY, w.viewportWidth, w.viewportHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setPerspective();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawScene(*renderContext, windowState.renderArea());
        return readView();
    }

    // The view's still frames until their average converges, as the display draws them when
    // left alone; frames counts them.
    Image renderConverged(int* frames = nullptr)
    {
        Image image = renderFrame();
        while (stillFrames.accumulating())
            image = renderNextFrame();
        if (frames)
            *frames = stillFrames.frames();
        return image;
    }

    void setPerspective() const
    {
        const WindowState& w = windowState;
        const Frustum f = perspectiveFrustum(float(w.viewportWidth) / float(w.viewportHeight));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(f.left, f.right, f.bottom, f.top, f.nearPlane, f.farPlane);
        glMatrixMode(GL_MODELVIEW);
    }

    Image readView() const
    {
        const WindowState& w = windowState;
        Image image;
        image.width = w.viewportWidth;
        image.height = w.viewportHeight;
        image.rgba.resize(size_t(image.width) * image.height * 4);
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(w.viewportX, w.viewportY, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
            image.rgba.data());
        return image;
    }

    // The slicing view as the display callback draws it: orthographic, 0.7 units each way.
    Image drawSliceFrame()
    {
        glViewport(0, 0, viewSize, viewSize);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.7, 0.7, -0.7, 0.7, 0, 15);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawSlice(renderState.sliceDirection, renderState.slicePosition, rayCaster->grid,
            fullResolutionSlice(renderState.sliceDirection, renderState.slicePosition));
        return readView();
    }

    // Each pixel shows one voxel's own value, as with the panel's nearest-neighbour interpolation.
    static void sampleNearest()
    {
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
        glBindTexture(GL_TEXTURE_3D, volumeTexture());
        setTextureFilters(GL_TEXTURE_3D, GL_NEAREST);
    }

    // Window pixel of a point of the scene frame (camera applied, before the box's own move).
    void project(float x, float y, float z, int& px, int& py) const
    {
        const WindowState& w = windowState;
        setPerspective();
        GLdouble model[16], projection[16];
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        camera->applyView();
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        GLint viewport[4] = {w.viewportX, w.viewportY, w.viewportWidth, w.viewportHeight};
        GLdouble wx, wy, wz;
        gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
        px = int(std::floor(wx)) - w.viewportX;
        py = int(std::floor(wy)) - w.viewportY;
    }

    float rotation[16];
    float lightTravel[3] = {-1, -1, -1};
    float translation[2];
    float zoom = 1.0f;
    Light* light = nullptr;
    RayCaster* rayCaster = nullptr;
    Camera* camera = nullptr;

    // [SECTION] RenderFixture: textures and state kept across tests -----------------------
    // The intensity texture the volumes go to (what the load keeps in volumeTextures.intensity).
    static GLuint& volumeTexture()
    {
        static GLuint name = 0;
        return name;
    }

private:
    // The last table setTransferFunction uploaded: a new volume classifies its bricks with it.
    static std::vector<uint8_t>& lookupTable()
    {
        static std::vector<uint8_t> table(lookupTexelCount * 4, 0);
        return table;
    }
    static GLuint& gradientsTexture()
    {
        static GLuint name = 0;
        return name;
    }

    static void upload3D(int unit, GLuint& name, GLint internalFormat, GLenum format, const float* data)
    {
        glActiveTextureARB(glTextureUnit(unit));
        if (name == 0)
            glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_3D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage3D(GL_TEXTURE_3D, 0, internalFormat, currentVolume.sizeX, currentVolume.sizeY,
            currentVolume.sizeZ, 0, format, GL_FLOAT, data);
        setTextureFilters(GL_TEXTURE_3D, GL_LINEAR);
        clampTextureToEdge(GL_TEXTURE_3D);
    }

    static std::vector<float> packedGradients(const std::vector<float>& samples)
    {
        const Volume& v = currentVolume;
        std::vector<float> out(samples.size() * 4);
        const int size[3] = {v.sizeX, v.sizeY, v.sizeZ};
        const size_t stride[3] = {1, size_t(v.sizeX), size_t(v.sizeX) * v.sizeY};
        for (int z = 0; z < v.sizeZ; ++z)
            for (int y = 0; y < v.sizeY; ++y)
                for (int x = 0; x < v.sizeX; ++x) {
                    const int at[3] = {x, y, z};
                    size_t i = x + stride[1] * y + stride[2] * z;
                    for (int axis = 0; axis < 3; ++axis) {
                        size_t up = at[axis] + 1 < size[axis] ? i + stride[axis] : i;
                        size_t down = at[axis] > 0 ? i - stride[axis] : i;
                        float span = float((up != i) + (down != i));
                        float g = span > 0 ? (samples[up] - samples[down]) / span : 0.0f;
                        out[i * 4 + axis] = (g + 1.0f) * 0.5f;
                    }
                    out[i * 4 + 3] = samples[i];
                }
        return out;
    }

    RenderState savedRender;
    WindowState savedWindow;
};

}   // namespace render_test
