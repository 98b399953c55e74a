// What a load leaves behind, bit for bit: the console lines, and both textures read back as the
// driver holds them, against the textures that the driver itself makes from the float samples
// and the float gradients uploaded as they are (GL_LUMINANCE / GL_RGB of GL_FLOAT into the same
// internal formats). Whatever the load does on the host, the driver must end up with the same.
#include "scene/load_sequence.h"
#include "core/render_state.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tools/volume_shapes.h"
#include "volume/brick_grid.h"
#include "textures/data_set.h"
#include "volume/gradients.h"
#include "volume/texels.h"
#include "volume/volume.h"
#include "volume/volume_bricks.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Fixture {
    const char* name;
    int sizeX, sizeY, sizeZ;
    std::vector<uint16_t> samples;   // what the file holds after the header
};

// Raw 16-bit values over the whole range, the saturated ones above 4095 included.
std::vector<uint16_t> scrambled(size_t count)
{
    std::vector<uint16_t> values(count);
    uint32_t state = 12345;
    for (uint16_t& v : values) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<uint16_t>(state >> 16) % 4400;
    }
    return values;
}

std::vector<Fixture> fixtures()
{
    auto shape = [](const char* name, VolumeShape s, int x, int y, int z) {
        return Fixture{name, x, y, z, makeVolumeShape(s, x, y, z)};
    };
    std::vector<Fixture> all = {
        shape("ball", VolumeShape::Ball, 100, 60, 30),
        shape("ramp", VolumeShape::Ramp, 20, 10, 6),
        shape("halfbox", VolumeShape::HalfBox, 16, 8, 4),
        shape("constant", VolumeShape::Constant, 9, 7, 5),
        // Odd widths: rows of 16-bit texels that do not fill 4-byte rows.
        shape("odd ball", VolumeShape::Ball, 101, 61, 31),
        shape("demo", VolumeShape::Demo, 64, 48, 40),
        // Large enough for several threads and several bands of rows per slice, the last band short.
        shape("wide demo", VolumeShape::Demo, 600, 300, 9),
        shape("smallest", VolumeShape::Ramp, 2, 2, 2),
        Fixture{"scrambled", 37, 23, 11, scrambled(37 * 23 * 11)},
    };
    // A file that ends 1000 samples early: the rest reads as 0.
    std::vector<uint16_t> shortFile = scrambled(50 * 40 * 30 - 1000);
    all.push_back(Fixture{"short file", 50, 40, 30, shortFile});
    return all;
}

// The console lines of a load, as the loader has always printed them.
std::string expectedOutput(const std::string& path, int sizeZ)
{
    std::string out = "- Loading file '" + path + "' ... \n- File loaded.\n";
    for (int z = 0; z < sizeZ; ++z)
        out += "\r- Preparing data (" + std::to_string(100 * z / (sizeZ - 1)) + "%) ...";
    out += "\n- Data prepared.\n";
    for (int z = 0; z < sizeZ; ++z)
        out += "\r- Computing gradients (" + std::to_string(100 * z / (sizeZ - 1)) + "%) ...";
    return out + "\n- Gradients computed.\n";
}

std::vector<uint16_t> readBack(GLenum unit, GLuint texture, GLenum format, size_t values)
{
    std::vector<uint16_t> texels(values);
    glActiveTextureARB(unit);
    glBindTexture(GL_TEXTURE_3D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, 0, format, GL_UNSIGNED_SHORT, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return texels;
}

// The driver's own conversion: the floats uploaded as they are.
std::vector<uint16_t> driverTexels(GLenum unit, GLint internalFormat, GLenum format, const float* data,
    const Volume& volume, GLenum readFormat, size_t values)
{
    GLuint texture = 0;
    glActiveTextureARB(unit);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    glTexImage3D(GL_TEXTURE_3D, 0, internalFormat, volume.sizeX, volume.sizeY, volume.sizeZ, 0, format,
        GL_FLOAT, data);
    std::vector<uint16_t> texels = readBack(unit, texture, readFormat, values);
    glDeleteTextures(1, &texture);
    return texels;
}

size_t mismatches(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

class VolumeLoadOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        while (glGetError() != GL_NO_ERROR) { }
    }
    void TearDown() override
    {
        renderState.interpolation = 0;
    }
    TempFolder dir{"kestrane_volume_load_output"};
};

}   // namespace

TEST_F(VolumeLoadOutputTest, ConsoleAndTexturesAreTheOnesTheFloatUploadGives)
{
    ASSERT_TRUE(GLEW_EXT_texture3D && GLEW_ARB_texture_non_power_of_two);
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const std::string path = (dir / (std::string(f.name) + ".dat")).string();
        ASSERT_TRUE(writeDatFile(path, f.sizeX, f.sizeY, f.sizeZ, f.samples));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool loaded = loadDataSet(path, LoadSteps());
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(out, expectedOutput(path, f.sizeZ));
        const size_t count = size_t(f.sizeX) * f.sizeY * f.sizeZ;
        const size_t missing = count - f.samples.size();
        EXPECT_EQ(err,
            missing == 0 ? std::string()
                         : "+ Warning: the file '" + path + "' is cut short: " + std::to_string(missing) +
                    " of its " + std::to_string(count) + " samples are missing and read as 0.\n");
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4);

        const Volume& volume = currentVolume;
        const size_t voxels = volume.voxelCount();
        ASSERT_EQ(voxels, size_t(f.sizeX) * f.sizeY * f.sizeZ);
        const std::vector<uint16_t> intensity =
            readBack(GL_TEXTURE0_ARB, volumeTextures.intensity, GL_LUMINANCE, voxels);
        const std::vector<uint16_t> gradientTexels =
            readBack(GL_TEXTURE4_ARB, volumeTextures.gradient, GL_RGBA, 4 * voxels);

        std::vector<float> densities(voxels);
        std::transform(volume.samples.begin(), volume.samples.end(), densities.begin(), densityOfTexel);
        EXPECT_EQ(mismatches(intensity,
                      driverTexels(GL_TEXTURE0_ARB, intensityInternalFormat, GL_LUMINANCE, densities.data(),
                          volume, GL_LUMINANCE, voxels)),
            0u);
        BrickGrid bricks;
        computeBrickGrid(volume, bricks);
        EXPECT_EQ(brickGrid.levels, bricks.levels);

        std::vector<float> floats;
        ::testing::internal::CaptureStdout();
        computeGradients(volume, floats);
        ::testing::internal::GetCapturedStdout();
        // The gradients as the float upload gives them; alpha holds the intensity texel again.
        std::vector<uint16_t> expected = driverTexels(
            GL_TEXTURE4_ARB, gradientInternalFormat, GL_RGB, floats.data(), volume, GL_RGBA, 4 * voxels);
        for (size_t i = 0; i < voxels; ++i)
            expected[4 * i + 3] = intensity[i];
        EXPECT_EQ(mismatches(gradientTexels, expected), 0u);
    }
}
