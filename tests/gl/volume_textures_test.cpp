#include "scene/load_sequence.h"
#include "core/render_state.h"
#include "gl/shader_constants.h"
#include "gl/shader_program.h"
#include "gl/texture_units.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tools/volume_shapes.h"
#include "volume/brick_grid.h"
#include "textures/data_set.h"
#include "volume/gradients.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"
#include "volume/volume_bricks.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct TextureInfo {
    GLint width = 0, height = 0, depth = 0;
    GLint minFilter = 0, magFilter = 0;
    GLint wrapS = 0, wrapT = 0, wrapR = 0;
    GLint bound = 0;
    GLint internalFormat = 0;
};

TextureInfo boundTexture3D(GLenum unit)
{
    TextureInfo info;
    glActiveTextureARB(unit);
    glGetIntegerv(GL_TEXTURE_BINDING_3D, &info.bound);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &info.width);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &info.height);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &info.depth);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &info.internalFormat);
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &info.minFilter);
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, &info.magFilter);
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, &info.wrapS);
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, &info.wrapT);
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &info.wrapR);
    return info;
}

GLint samplerUnit(const char* name)
{
    GLint unit = -1;
    shaderProgram->bind();
    GLint location = glGetUniformLocationARB(shaderProgram->program, name);
    if (location >= 0)
        glGetUniformivARB(shaderProgram->program, location, &unit);
    shaderProgram->unbind();
    return unit;
}

int liveTextureNames()
{
    int count = 0;
    for (GLuint name = 1; name < 2000; ++name)
        count += glIsTexture(name) == GL_TRUE;
    return count;
}

class VolumeTexturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        while (glGetError() != GL_NO_ERROR) { }
        steps.refreshSliceControls = [this] { calls.push_back("refresh"); };
        steps.createRenderObjects = [this](const VolumeGrid&) { calls.push_back("create"); };
        steps.markLoaded = [this](const std::string& p) { calls.push_back("loaded " + p); };
        steps.reportFailure = [this](const std::string& r) { calls.push_back("failed " + r); };
    }
    void TearDown() override
    {
        renderState.interpolation = 0;
    }
    std::string shapeFile(const std::string& name, VolumeShape shape, int sx, int sy, int sz)
    {
        std::string path = (dir / name).string();
        EXPECT_TRUE(writeShapeFile(path, shape, sx, sy, sz));
        return path;
    }
    bool load(const std::string& path, std::string* out = nullptr, std::string* err = nullptr)
    {
        calls.clear();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        bool loaded = loadDataSet(path, steps);
        std::string e = ::testing::internal::GetCapturedStderr();
        std::string o = ::testing::internal::GetCapturedStdout();
        if (out != nullptr)
            *out = o;
        if (err != nullptr)
            *err = e;
        return loaded;
    }

    TempFolder dir{"kestrane_volume_textures"};
    LoadSteps steps;
    std::vector<std::string> calls;
};

void expectTexture(const TextureInfo& info, GLuint name, GLint w, GLint h, GLint d, GLint filter)
{
    EXPECT_EQ(info.bound, GLint(name));
    EXPECT_EQ(info.width, w);
    EXPECT_EQ(info.height, h);
    EXPECT_EQ(info.depth, d);
    EXPECT_EQ(info.minFilter, filter);
    EXPECT_EQ(info.magFilter, filter);
    EXPECT_EQ(info.wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(info.wrapT, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(info.wrapR, GL_CLAMP_TO_EDGE);
}

}   // namespace

TEST_F(VolumeTexturesTest, LoadCreatesBothTexturesOfTheVolumeSizeAndReplacesThemOnReload)
{
    ASSERT_TRUE(GLEW_EXT_texture3D && GLEW_ARB_texture_non_power_of_two);
    std::string first = shapeFile("first.dat", VolumeShape::Ball, 100, 60, 30);
    renderState.interpolation = 0;
    shaderProgram->bind();
    shaderProgram->setUniformInt("tex_intensity", 2);
    shaderProgram->setUniformInt("tex_gradients", 2);
    shaderProgram->unbind();
    std::string out, err;
    ASSERT_TRUE(load(first, &out, &err));
    EXPECT_EQ(samplerUnit("tex_intensity"), 0);
    EXPECT_EQ(samplerUnit("tex_gradients"), 4);
    EXPECT_EQ(err, "");
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "create", "loaded " + first}));
    EXPECT_NE(out.find("- Data prepared.\n\r- Computing gradients (0%) ..."), std::string::npos) << out;
    EXPECT_EQ(renderState.sliceCountX, 100);
    EXPECT_EQ(renderState.sliceCountY, 60);
    EXPECT_EQ(renderState.sliceCountZ, 30);
    ASSERT_NE(volumeTextures.intensity, 0u);
    ASSERT_NE(volumeTextures.gradient, 0u);
    expectTexture(boundTexture3D(GL_TEXTURE0_ARB), volumeTextures.intensity, 100, 60, 30, GL_LINEAR);
    expectTexture(boundTexture3D(GL_TEXTURE4_ARB), volumeTextures.gradient, 100, 60, 30, GL_LINEAR);
    // 16 bits per channel: the unsized formats would be 8 bits here and quantise the 12-bit data.
    EXPECT_EQ(boundTexture3D(GL_TEXTURE0_ARB).internalFormat, GL_LUMINANCE16);
    EXPECT_EQ(boundTexture3D(GL_TEXTURE4_ARB).internalFormat, GL_RGBA16);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The data themselves: the ball's centre is dense, its corner empty, and the gradient
    // on the x axis just left of the surface points outwards (negative x, packed below 0.5).
    std::vector<float> texels(100 * 60 * 30);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_FLOAT, texels.data());
    EXPECT_EQ(texels[0], 0.0f);
    EXPECT_FLOAT_EQ(texels[50 + 100 * (30 + 60 * 15)], 1.0f);

    const int liveBefore = liveTextureNames();
    const GLuint oldIntensity = volumeTextures.intensity, oldGradients = volumeTextures.gradient;
    renderState.interpolation = 1;
    std::string second = shapeFile("second.dat", VolumeShape::Ramp, 20, 10, 6);
    ASSERT_TRUE(load(second));
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "create", "loaded " + second}));
    // Old names are deleted before new ones are made: no texture is left behind, and each old
    // name is either gone or reused by a new texture.
    EXPECT_EQ(liveTextureNames(), liveBefore);
    for (GLuint old : {oldIntensity, oldGradients})
        EXPECT_TRUE(!glIsTexture(old) || old == volumeTextures.intensity || old == volumeTextures.gradient) << old;
    expectTexture(boundTexture3D(GL_TEXTURE0_ARB), volumeTextures.intensity, 20, 10, 6, GL_NEAREST);
    expectTexture(boundTexture3D(GL_TEXTURE4_ARB), volumeTextures.gradient, 20, 10, 6, GL_NEAREST);
    EXPECT_EQ(renderState.sliceCountX, 20);

    // Every step of the ramp (multiples of 1/19, none of them a multiple of 1/255) and its
    // slope reach the texture to 16-bit precision.
    const float texel = 1.0f / 65535;
    std::vector<float> ramp(20 * 10 * 6);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_FLOAT, ramp.data());
    for (int x = 0; x < 20; ++x)
        EXPECT_NEAR(ramp[x + 20 * (5 + 10 * 3)], currentVolume.density(x, 5, 3), texel) << x;
    std::vector<float> rgb(20 * 10 * 6 * 3);
    glActiveTextureARB(GL_TEXTURE4_ARB);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGB, GL_FLOAT, rgb.data());
    const float slope = (currentVolume.density(8, 0, 0) - currentVolume.density(6, 0, 0)) / 2;
    EXPECT_NEAR(rgb[3 * 7], (1.0f + slope) * 0.5f, texel);   // x slope of the ramp
    EXPECT_NEAR(rgb[3 * 7 + 1], 0.5f, texel);
}

TEST_F(VolumeTexturesTest, BadFileAfterAGoodOneChangesNothing)
{
    std::string good = shapeFile("good.dat", VolumeShape::HalfBox, 16, 8, 4);
    ASSERT_TRUE(load(good));
    const GLuint intensity = volumeTextures.intensity, gradient = volumeTextures.gradient;
    const SampleTexels samples = currentVolume.samples;
    const std::string flat = shapeFile("flat.dat", VolumeShape::Ball, 16, 8, 1);
    for (const std::string& bad : {(dir / "missing.dat").string(), flat}) {
        SCOPED_TRACE(bad);
        std::string err;
        EXPECT_FALSE(load(bad, nullptr, &err));
        EXPECT_EQ(err.rfind("+ Error loading file.\n", 0), 0u) << err;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].rfind("failed ", 0), 0u);
        EXPECT_EQ(volumeTextures.intensity, intensity);
        EXPECT_EQ(volumeTextures.gradient, gradient);
        expectTexture(boundTexture3D(GL_TEXTURE0_ARB), intensity, 16, 8, 4, GL_LINEAR);
        expectTexture(boundTexture3D(GL_TEXTURE4_ARB), gradient, 16, 8, 4, GL_LINEAR);
        EXPECT_EQ(currentVolume.samples, samples);
        EXPECT_EQ(renderState.sliceCountZ, 4);
    }
}

// A volume beyond the driver's largest 3D texture is refused before anything is replaced: the
// earlier volume, its textures and the panel stay, and the reason names the limit.
// Past the largest texture the volume opens in slabs of their own textures, each as wide as the
// driver takes, without a gradient texture; past what maxSlabTextures slabs hold it is refused,
// the earlier volume kept.
TEST_F(VolumeTexturesTest, VolumeBeyondTheTextureLimitOpensInSlabs)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    ASSERT_LT(limit, 4100) << "the driver takes a 4100-wide 3D texture";
    ASSERT_TRUE(load(shapeFile("wide.dat", VolumeShape::Ball, 4100, 2, 2)));
    EXPECT_EQ(volumeTextures.slabLayout.axis, 0);
    EXPECT_EQ(volumeTextures.slabLayout.count, (4100 + limit - 2 * slabOverlap - 1) / (limit - 2 * slabOverlap));
    EXPECT_EQ(volumeTextures.gradient, 0u);
    EXPECT_TRUE(volumeTextures.gradientsFromDensity);
    for (int k = 0; k < volumeTextures.slabLayout.count; ++k)
        expectTexture(boundTexture3D(glTextureUnit(textureUnit::slab(k))),
            k == 0 ? volumeTextures.intensity : volumeTextures.slabs[k], volumeTextures.slabLayout.heldCount(k), 2, 2, GL_LINEAR);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Past what maxSlabTextures slabs hold, the volume is ray-cast at the finest level that fits,
// and says so; the histogram and the slice counts keep the full volume.
TEST_F(VolumeTexturesTest, VolumeBeyondEverySlabIsRayCastAtACoarserLevel)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    const int width = maxSlabTextures * limit + 100;
    ASSERT_LT(width, 65536);
    std::string out;
    ASSERT_TRUE(load(shapeFile("wide.dat", VolumeShape::Ramp, width, 2, 2), &out));
    EXPECT_EQ(volumeTextures.shownLevel, 1);
    EXPECT_EQ(rayCastVolume().sizeX, (width + 1) / 2);
    EXPECT_EQ(rayCastVolume().sizeY, 2);
    EXPECT_EQ(currentVolume.sizeX, width);
    EXPECT_EQ(renderState.sliceCountX, width);
    EXPECT_GT(volumeTextures.slabLayout.count, 1);
    EXPECT_NE(out.find("- Ray casting at 1/2 resolution (" + std::to_string((width + 1) / 2) + " x 2 x 2)"),
        std::string::npos)
        << out;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A budget below the gradient texture leaves the gradients to the shader; below the intensity
// texture too, the volume is ray-cast at half resolution; without one, the console says
// nothing of either.
TEST_F(VolumeTexturesTest, TheTextureBudgetChoosesTheGradientsAndTheLevel)
{
    struct Case {
        size_t budget;
        int level;
        bool gradientTexture;
    } cases[] = {
        {0, 0, true},
        {1 << 20, 0, false},         // 64^3: 0.5 MB of intensities, 2.5 MB with gradients
        {300 << 10, 1, false},       // 32^3 with gradients: 320 KB
        {400 << 10, 1, true},
    };
    const std::string path = shapeFile("budget.dat", VolumeShape::Ball, 64, 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        textureKnobs.budgetOption = c.budget;
        std::string out;
        ASSERT_TRUE(load(path, &out));
        textureKnobs.budgetOption = 0;
        EXPECT_EQ(volumeTextures.shownLevel, c.level);
        EXPECT_EQ(volumeTextures.gradient != 0, c.gradientTexture);
        EXPECT_EQ(volumeTextures.gradientsFromDensity, !c.gradientTexture);
        const int side = c.level == 0 ? 64 : 32;
        expectTexture(boundTexture3D(GL_TEXTURE0_ARB), volumeTextures.intensity, side, side, side, GL_LINEAR);
        EXPECT_EQ(out.find("Ray casting at") != std::string::npos, c.level > 0) << out;
        EXPECT_EQ(out.find("- Gradients computed.") != std::string::npos, c.gradientTexture) << out;
    }
}

// A header whose samples fit the memory available now but not together with their texture
// (intensityLoadBytesPerVoxel: the samples and the intensity texels; a gradient texture is only
// made where it fits) is refused before any sample is read, with the earlier volume kept; the
// memory is named before the driver's limits.
TEST_F(VolumeTexturesTest, VolumeWhoseTextureWouldNotFitIsRefusedBeforeReading)
{
    const double available = double(availableMemoryBytes());
    ASSERT_GT(available, 0.0);
    // 1.15 times the memory with the texture; then the samples alone need about half of it.
    const int side = int(std::ceil(std::cbrt(1.15 * available / double(intensityLoadBytesPerVoxel))));
    ASSERT_TRUE(load(shapeFile("good.dat", VolumeShape::HalfBox, 16, 8, 4)));
    const SampleTexels samples = currentVolume.samples;

    const std::string path = (dir / "cube.dat").string();
    const char low = char(side & 0xff), high = char(side >> 8);
    std::ofstream(path, std::ios::binary) << std::string{low, high, low, high, low, high};
    std::string out, err;
    EXPECT_FALSE(load(path, &out, &err));
    const size_t bytes = size_t(side) * size_t(side) * size_t(side) * intensityLoadBytesPerVoxel;
    const std::string reason = "The volume and its texture need " + std::to_string(bytes >> 20) +
        " MB, more than the memory available now.";
    EXPECT_EQ(err, "+ Error loading file.\n+ " + reason + "\n\n") << "no warning of missing samples";
    EXPECT_EQ(out.find("- File loaded."), std::string::npos);
    EXPECT_EQ(calls, std::vector<std::string>{"failed " + reason});
    EXPECT_EQ(currentVolume.samples, samples);
    EXPECT_EQ(renderState.sliceCountX, 16);
}

TEST_F(VolumeTexturesTest, WithoutNonPowerOfTwoSupportTheStorageIsRoundedUp)
{
    const GLboolean saved = __GLEW_ARB_texture_non_power_of_two;
    __GLEW_ARB_texture_non_power_of_two = GL_FALSE;
    bool loaded = load(shapeFile("npot.dat", VolumeShape::Ball, 100, 60, 30));
    __GLEW_ARB_texture_non_power_of_two = saved;
    ASSERT_TRUE(loaded);
    expectTexture(boundTexture3D(GL_TEXTURE0_ARB), volumeTextures.intensity, 128, 64, 32, GL_LINEAR);
    expectTexture(boundTexture3D(GL_TEXTURE4_ARB), volumeTextures.gradient, 128, 64, 32, GL_LINEAR);
    // The data sit in the low corner.
    std::vector<float> texels(128 * 64 * 32);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_FLOAT, texels.data());
    EXPECT_FLOAT_EQ(texels[50 + 128 * (30 + 64 * 15)], 1.0f);
}

TEST_F(VolumeTexturesTest, WithoutThreeDTexturesTheMiddleSliceIsShown)
{
    const GLboolean saved = __GLEW_EXT_texture3D;
    __GLEW_EXT_texture3D = GL_FALSE;
    std::string out;
    bool loaded = load(shapeFile("flat2d.dat", VolumeShape::Ball, 40, 20, 10), &out);
    __GLEW_EXT_texture3D = saved;
    ASSERT_TRUE(loaded);
    EXPECT_NE(out.find("3D textures not supported!\n"), std::string::npos);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    GLint bound = 0, width = 0, height = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(bound, GLint(volumeTextures.intensity));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);
    std::vector<float> texels(40 * 20);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_FLOAT, texels.data());
    EXPECT_EQ(texels[20 + 40 * 10], currentVolume.density(20, 10, 5));
    EXPECT_EQ(texels[0], 0.0f);
    // No gradient texture is defined in the fallback.
    EXPECT_EQ(boundTexture3D(GL_TEXTURE4_ARB).bound, 0);
    EXPECT_EQ(calls.back(), "loaded " + (dir / "flat2d.dat").string());
    glBindTexture(GL_TEXTURE_2D, 0);
}

namespace {

float uniformFloat(const char* name)
{
    float value = -1.0f;
    shaderProgram->bind();
    GLint location = glGetUniformLocationARB(shaderProgram->program, name);
    if (location >= 0)
        glGetUniformfvARB(shaderProgram->program, location, &value);
    shaderProgram->unbind();
    return value;
}

TEST_F(VolumeTexturesTest, TheSideFilesSpacingAndTheLargestGradientReachTheShader)
{
    std::string path = shapeFile("spaced.dat", VolumeShape::Ball, 8, 8, 4);
    std::ofstream((dir / "spaced.ini").string()) << "[DatFile]\noldDat Spacing X=1.0\n"
                                                 << "oldDat Spacing Y=0.5\noldDat Spacing Z=2.5\n";
    ASSERT_TRUE(load(path));
    EXPECT_FLOAT_EQ(uniformFloat("voxelSpacingX"), 1.0f);
    EXPECT_FLOAT_EQ(uniformFloat("voxelSpacingY"), 0.5f);
    EXPECT_FLOAT_EQ(uniformFloat("voxelSpacingZ"), 2.5f);
    // Lighting measures gradients against the volume's largest, with this spacing.
    const float largest = largestGradient(currentVolume);
    EXPECT_GT(largest, 0.0f);
    EXPECT_FLOAT_EQ(uniformFloat("largestGradient"), largest);

    fs::remove(dir / "spaced.ini");
    ASSERT_TRUE(load(path));
    EXPECT_FLOAT_EQ(uniformFloat("voxelSpacingY"), 1.0f);
    EXPECT_FLOAT_EQ(uniformFloat("voxelSpacingZ"), 1.0f);
}

}   // namespace

// The brick grid belongs to the loaded volume, and the renderer objects (whose editor
// classifies the bricks) are made after it; a failed load keeps it.
TEST_F(VolumeTexturesTest, EveryLoadRebuildsTheBrickGridBeforeTheRendererObjects)
{
    std::string ball = shapeFile("ball.dat", VolumeShape::Ball, 40, 24, 16);
    std::string halfBox = shapeFile("halfbox.dat", VolumeShape::HalfBox, 20, 30, 9);
    std::vector<int> countsAtCreate;
    steps.createRenderObjects = [&](const VolumeGrid&) { countsAtCreate.push_back(brickGrid.countX); };
    ASSERT_TRUE(load(ball));
    EXPECT_EQ(brickGrid.countX * 100 + brickGrid.countY * 10 + brickGrid.countZ, 532);
    ASSERT_TRUE(load(halfBox));
    BrickGrid expected;
    computeBrickGrid(currentVolume, expected);
    EXPECT_EQ(brickGrid.countX, 3);
    EXPECT_EQ(brickGrid.countY, 4);
    EXPECT_EQ(brickGrid.countZ, 2);
    EXPECT_EQ(brickGrid.levels, expected.levels);
    EXPECT_EQ(brickGrid.at(0, 0, 0)[1], 255);   // the full half
    EXPECT_EQ(brickGrid.at(2, 0, 0)[1], 0);     // x from 15: empty
    EXPECT_EQ(countsAtCreate, (std::vector<int>{5, 3}));
    EXPECT_FALSE(load((dir / "missing.dat").string()));
    EXPECT_EQ(brickGrid.levels, expected.levels);
}
