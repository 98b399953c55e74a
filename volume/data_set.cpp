#include "volume/data_set.h"

#include "panel/render_state.h"
#include "render/shader_program.h"
#include "volume/brick_grid.h"
#include "volume/gradients.h"
#include "volume/load_progress.h"
#include "volume/volume.h"

#include <GL/glu.h>

#include <cstdio>
#include <new>
#include <stdexcept>

GLuint intensityTexture = 0;
GLuint gradientTexture = 0;
DataSetLoadHooks dataSetLoadHooks;

int nextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n && power <= (1 << 29))
        power *= 2;
    return power;
}

static bool reportedGlError(const char* message)
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return false;
    std::fprintf(stderr, "%s%s\n", message, reinterpret_cast<const char*>(gluErrorString(error)));
    std::fflush(stderr);
    return true;
}

static int storageSize(int size) { return GLEW_ARB_texture_non_power_of_two ? size : nextPowerOfTwo(size); }

static GLfloat filterOfInterpolation() { return renderState.interpolation == 0 ? GL_LINEAR : GL_NEAREST; }

static void setFilters3D()
{
    const GLfloat filter = filterOfInterpolation();
    glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, filter);
}

static void setClampToEdge3D()
{
    glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

static void setSamplerUnit(const char* name, int unit)
{
    if (shaderProgram == nullptr)
        return;
    shaderProgram->bind();
    shaderProgram->setUniformInt(name, unit);
    shaderProgram->unbind();
}

// The shader shapes rays and normals by the voxel spacing, as the box is shaped by it.
static void sendVoxelSpacing(const Volume& volume)
{
    if (shaderProgram == nullptr)
        return;
    shaderProgram->bind();
    shaderProgram->setUniformFloat("voxelSpacingX", volume.spacingX);
    shaderProgram->setUniformFloat("voxelSpacingY", volume.spacingY);
    shaderProgram->setUniformFloat("voxelSpacingZ", volume.spacingZ);
    shaderProgram->unbind();
}

static void uploadIntensity3D(const Volume& volume)
{
    glBindTexture(GL_TEXTURE_3D, intensityTexture);
    if (reportedGlError("Could not bind texture: "))
        return;
    glTexImage3D(GL_TEXTURE_3D, 0, intensityInternalFormat, storageSize(volume.sizeX),
        storageSize(volume.sizeY), storageSize(volume.sizeZ), 0, GL_LUMINANCE, GL_FLOAT, nullptr);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, volume.sizeX, volume.sizeY, volume.sizeZ, GL_LUMINANCE,
        GL_FLOAT, volume.samples.data());
    setFilters3D();
    setClampToEdge3D();
    setSamplerUnit("tex_intensity", 0);
    sendVoxelSpacing(volume);
    reportedGlError("Could not upload texture: ");
}

// Without 3D textures only the middle slice can be shown.
static void uploadIntensity2D(const Volume& volume)
{
    std::printf("3D textures not supported!\n");
    std::fflush(stdout);
    glBindTexture(GL_TEXTURE_2D, intensityTexture);
    if (reportedGlError("Could not bind texture: "))
        return;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, storageSize(volume.sizeX), storageSize(volume.sizeY), 0,
        GL_LUMINANCE, GL_FLOAT, nullptr);
    const int middle = static_cast<int>(volume.sizeZ * 0.5);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, volume.sizeX, volume.sizeY, GL_LUMINANCE, GL_FLOAT,
        volume.sampleAt(0, 0, middle));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    reportedGlError("Could not upload texture: ");
}

void uploadIntensityTexture()
{
    if (intensityTexture != 0)
        glDeleteTextures(1, &intensityTexture);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGenTextures(1, &intensityTexture);
    if (reportedGlError("Error generating texture: ") || intensityTexture == 0)
        return;
    if (GLEW_EXT_texture3D)
        uploadIntensity3D(currentVolume);
    else
        uploadIntensity2D(currentVolume);
}

void uploadGradientData()
{
    if (gradientTexture != 0)
        glDeleteTextures(1, &gradientTexture);
    glActiveTextureARB(GL_TEXTURE4_ARB);
    glGenTextures(1, &gradientTexture);
    if (reportedGlError("Error generating gradients-texture: "))
        return;
    if (gradientTexture == 0 || !GLEW_EXT_texture3D)
        return;
    glBindTexture(GL_TEXTURE_3D, gradientTexture);
    if (reportedGlError("Could not bind gradients-texture: "))
        return;
    const Volume& volume = currentVolume;
    glTexImage3D(GL_TEXTURE_3D, 0, gradientInternalFormat, storageSize(volume.sizeX),
        storageSize(volume.sizeY), storageSize(volume.sizeZ), 0, GL_RGB, GL_FLOAT, nullptr);
    if (gradients.size() == 3 * volume.samples.size())
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, volume.sizeX, volume.sizeY, volume.sizeZ, GL_RGB, GL_FLOAT,
            gradients.data());
    setFilters3D();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    setClampToEdge3D();
    setSamplerUnit("tex_gradients", 4);
    reportedGlError("Could not upload gradients-texture: ");
}

void uploadGradientTexture()
{
    try {
        computeGradients();
    } catch (const std::exception&) {
        // Only when called outside loadDataSet, which reserves the buffer up front.
        std::fprintf(stderr, "+ Not enough memory for the gradients.\n");
        std::fflush(stderr);
        std::vector<float>().swap(gradients);
    }
    reportLoadProgress("Uploading gradients");
    uploadGradientData();
}

constexpr size_t gradientBytesPerVoxel = 3 * sizeof(float);

// The gradients need 12 bytes per voxel more; find out before the old volume is replaced.
static bool reserveGradients(size_t voxelCount, std::string& error)
{
    std::vector<float>().swap(gradients);
    try {
        if (voxelCount > gradients.max_size() / 3 || !fitsInMemory(voxelCount * gradientBytesPerVoxel))
            throw std::bad_alloc();
        gradients.resize(3 * voxelCount);
    } catch (const std::exception&) {
        error = "Not enough memory for the gradients of " + std::to_string(voxelCount) +
            " voxels: they need " + memoryRefusal(voxelCount * gradientBytesPerVoxel) + ".";
        std::fprintf(stderr, "+ Error loading file.\n+ %s\n\n", error.c_str());
        std::fflush(stderr);
        return false;
    }
    return true;
}

static std::string sizeText(int x, int y, int z)
{
    return std::to_string(x) + " x " + std::to_string(y) + " x " + std::to_string(z);
}

// Whether the driver can make a 3D texture of this storage size and format, asked through the
// proxy target, which allocates nothing.
static bool driverHolds3D(GLint internalFormat, GLenum format, int x, int y, int z)
{
    glTexImage3D(GL_PROXY_TEXTURE_3D, 0, internalFormat, x, y, z, 0, format, GL_FLOAT, nullptr);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &width);
    return width != 0;
}

// The driver's limits for the textures a volume of these sizes needs, checked before anything
// is replaced: an upload beyond them would fail after the old volume is gone.
static std::string textureRefusal(int sizeX, int sizeY, int sizeZ)
{
    const int x = storageSize(sizeX), y = storageSize(sizeY), z = storageSize(sizeZ);
    const bool threeD = GLEW_EXT_texture3D && glTexImage3D != nullptr;
    GLint limit = 0;
    glGetIntegerv(threeD ? GL_MAX_3D_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &limit);
    if (limit <= 0)
        return std::string();   // no driver to ask (no GL context): the upload reports
    const bool fits = x <= limit && y <= limit && (!threeD || z <= limit);
    const std::string refused = "The volume size " + sizeText(sizeX, sizeY, sizeZ) + " is not supported: ";
    if (!fits)
        return refused + "the largest " + (threeD ? "3D" : "2D") + " texture of this driver has " +
            std::to_string(limit) + " texels along each axis.";
    if (threeD &&
        (!driverHolds3D(intensityInternalFormat, GL_LUMINANCE, x, y, z) ||
            !driverHolds3D(gradientInternalFormat, GL_RGB, x, y, z)))
        return refused + "this driver cannot hold its 3D textures.";
    return std::string();
}

// What a volume of these sizes may not be: more than the memory available now once its
// gradients are computed beside its samples, or beyond the driver's textures. Asked before any sample is
// read, so that a short file with a large header is refused before memory is taken for it.
static std::string loadRefusal(int sizeX, int sizeY, int sizeZ)
{
    const size_t voxels = size_t(sizeX) * size_t(sizeY) * size_t(sizeZ);   // the reader checked it fits
    size_t bytes = 0;
    if (__builtin_mul_overflow(voxels, sizeof(float) + gradientBytesPerVoxel, &bytes))
        return "The volume size does not fit the address space.";
    if (!fitsInMemory(bytes))
        return "The volume and its gradients need " + memoryRefusal(bytes) + ".";
    return textureRefusal(sizeX, sizeY, sizeZ);
}

static void runHook(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

bool loadDataSet(std::string path)
{
    Volume loaded;
    std::string error;
    if (!readVolumeFile(path, loaded, &error, loadRefusal) || !reserveGradients(loaded.voxelCount(), error)) {
        if (dataSetLoadHooks.reportFailure)
            dataSetLoadHooks.reportFailure(error);
        return false;
    }
    currentVolume = std::move(loaded);
    // Before the renderer objects: the new transfer-function editor classifies the bricks.
    computeBrickGrid(currentVolume, brickGrid);
    renderState.sliceCountX = currentVolume.sizeX;
    renderState.sliceCountY = currentVolume.sizeY;
    renderState.sliceCountZ = currentVolume.sizeZ;
    reportLoadProgress("Uploading textures");
    uploadIntensityTexture();
    runHook(dataSetLoadHooks.refreshSliceControls);
    runHook(dataSetLoadHooks.createRenderObjects);
    uploadGradientTexture();
    if (dataSetLoadHooks.markLoaded)
        dataSetLoadHooks.markLoaded(path);
    return true;
}
