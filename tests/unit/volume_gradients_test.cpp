/*
 * Checks the gradients computed from a volume's density, in their float form, their 16-bit texel
 * form and as the largest slope. A difference d between neighbouring samples is packed as (d + 1)
 * / 2, so 0.5 means flat and the ends 0 and 1 stand for full falls and rises. Small volumes with
 * known slopes give values that can be worked out by hand. A large one is compared with the rule
 * written out again, and the texels are compared with the floats.
 */
#include "volume/gradients.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include "tests/support/test_volumes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the computation with its progress lines captured, and hands them over when the caller asks
// for them. The size check holds for each test that uses it: three floats per voxel.
std::vector<float> gradientsOf(const Volume& volume, std::string* output = nullptr)
{
    std::vector<float> out;
    ::testing::internal::CaptureStdout();
    computeGradients(volume, out);
    std::string printed = ::testing::internal::GetCapturedStdout();
    if (output != nullptr)
        *output = printed;
    EXPECT_EQ(out.size(), 3 * volume.voxelCount());
    return out;
}

float component(const std::vector<float>& g, const Volume& v, int x, int y, int z, int axis)
{
    // The three components of a voxel lie together, and the voxels follow in x, y, z order. In a
    // volume 5 wide, the y component of voxel (0, 1, 0) is at 3 * 5 + 1 = 16.
    return g[3 * (size_t(x) + size_t(v.sizeX) * (y + size_t(v.sizeY) * z)) + axis];
}

}   // namespace

TEST(VolumeGradients, ConstantVolumeIsHalfEverywhere)
{
    Volume volume = makeVolume(5, 4, 3, [](int, int, int) { return 0.7f; });
    // Each difference is 0 and packs to exactly 0.5, for the 5 * 4 * 3 = 60 voxels and three axes.
    EXPECT_EQ(gradientsOf(volume), std::vector<float>(3 * 60, 0.5f));
}

// The samples are held as 16-bit texels: a density within half of 1 / 65535 of the one given, a
// difference of two within one step, half of it packed.
const float texelStep = 1.0f / 65535.0f;

TEST(VolumeGradients, RampGivesTheSameSlopeAtFacesAndInside)
{
    // Along each axis in turn: the faces use one-sided differences, the inside halved central
    // ones, and both equal 1 / (n - 1) for a linear ramp.
    const int sizes[3] = {5, 9, 3};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const int n = sizes[axis];
        // For 5 samples the step is 0.25, which packs to 0.625 along the ramp's axis, while the
        // other two axes stay at 0.5.
        const float step = 1.0f / (n - 1);
        Volume volume = makeVolume(sizes[0], sizes[1], sizes[2], [&](int x, int y, int z) {
            int c[3] = {x, y, z};
            return c[axis] * step;
        });
        std::vector<float> g = gradientsOf(volume);
        for (int z = 0; z < sizes[2]; ++z)
            for (int y = 0; y < sizes[1]; ++y)
                for (int x = 0; x < sizes[0]; ++x)
                    for (int a = 0; a < 3; ++a)
                        EXPECT_NEAR(component(g, volume, x, y, z, a),
                            a == axis ? (1.0f + step) * 0.5f : 0.5f, texelStep)
                            << x << "," << y << "," << z;
    }
}

TEST(VolumeGradients, StepIsSeenByItsTwoNeighboursOnly)
{
    // The jump lies between x = 3 and x = 4. At 3 the central difference is (1 - 0) / 2 = 0.5,
    // packed 0.75; at 2 both neighbours are 0, so it stays 0.5. Densities 0 and 1 are held
    // exactly, so the comparison needs no tolerance.
    Volume volume = makeVolume(8, 3, 2, [](int x, int, int) { return x >= 4 ? 1.0f : 0.0f; });
    std::vector<float> g = gradientsOf(volume);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(component(g, volume, x, 1, 1, 0), x == 3 || x == 4 ? 0.75f : 0.5f) << x;
}

TEST(VolumeGradients, TwoSamplesUseTheOneSidedDifferenceTwice)
{
    // With two samples on an axis both are faces and share one difference. Along x it is 0.125,
    // which packs to 0.5625 for either voxel.
    Volume volume = makeVolume(2, 2, 2, [](int x, int y, int z) { return 0.125f * x + 0.25f * y + 0.5f * z; });
    std::vector<float> g = gradientsOf(volume);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(g[3 * i], (0.125f + 1.0f) * 0.5f, texelStep);
        EXPECT_NEAR(g[3 * i + 1], (0.25f + 1.0f) * 0.5f, texelStep);
        EXPECT_NEAR(g[3 * i + 2], (0.5f + 1.0f) * 0.5f, texelStep);
    }
}

TEST(VolumeGradients, FullRangeOneSidedDifferences)
{
    // 0 then 1 along x: +1 packs to 1; 1 then 0: -1 packs to 0.
    Volume rising = makeVolume(2, 2, 2, [](int x, int, int) { return float(x); });
    Volume falling = makeVolume(2, 2, 2, [](int x, int, int) { return float(1 - x); });
    EXPECT_EQ(gradientsOf(rising)[0], 1.0f);
    EXPECT_EQ(gradientsOf(falling)[0], 0.0f);
}

TEST(VolumeGradients, PrintsOneReportPerSlice)
{
    std::string printed;
    // Five slices give percentages of 100 * z / 4, in steps of 25.
    gradientsOf(makeVolume(4, 4, 5, [](int, int, int) { return 0.0f; }), &printed);
    EXPECT_EQ(printed,
        "\r- Computing gradients (0%) ...\r- Computing gradients (25%) ..."
        "\r- Computing gradients (50%) ...\r- Computing gradients (75%) ..."
        "\r- Computing gradients (100%) ...\n- Gradients computed.\n");
}

TEST(VolumeGradients, DefaultSingleVoxelReadsNothingOutside)
{
    Volume single;
    std::string printed;
    // A single voxel has no neighbours, so its differences count as 0 and pack to 0.5. The
    // percentage cannot be divided by the slice count less one, which is 0 here, and is reported
    // as 100.
    EXPECT_EQ(gradientsOf(single, &printed), std::vector<float>(3, 0.5f));
    EXPECT_EQ(printed, "\r- Computing gradients (100%) ...\n- Gradients computed.\n");
}

TEST(VolumeGradients, LargeVolumeMatchesTheRuleOnEverySliceAndPrintsInOrder)
{
    // Big enough to be split across threads: slab borders must not change a single value.
    const int sx = 67, sy = 45, sz = 400;
    // The remainder gives densities from 0 to 1 in hundredths that change along each axis, so a
    // neighbour taken from the wrong row or slice would alter the result.
    Volume volume = makeVolume(
        sx, sy, sz, [](int x, int y, int z) { return float((x * 7 + y * 13 + z * 29) % 101) / 100.0f; });
    std::string printed;
    std::vector<float> g = gradientsOf(volume, &printed);
    // Here c is the position on the axis, n the size of that axis, i the voxel's index and stride
    // the distance to the next sample on the axis. The arithmetic is done in float because the
    // results are compared exactly.
    auto rule = [&](int c, int n, size_t i, size_t stride) {
        auto v = [&](size_t at) { return densityOfTexel(volume.samples[at]); };
        float d = c == 0 ? v(i + stride) - v(i)
            : c == n - 1 ? v(i) - v(i - stride)
                         : (v(i + stride) - v(i - stride)) * 0.5f;
        return (d + 1.0f) * 0.5f;
    };
    size_t mismatches = 0;
    for (int z = 0; z < sz; ++z)
        for (int y = 0; y < sy; ++y)
            for (int x = 0; x < sx; ++x) {
                size_t i = x + size_t(sx) * (y + size_t(sy) * z);
                // The strides are 1 along x, one row along y and one slice along z.
                mismatches += g[3 * i] != rule(x, sx, i, 1);
                mismatches += g[3 * i + 1] != rule(y, sy, i, sx);
                mismatches += g[3 * i + 2] != rule(z, sz, i, size_t(sx) * sy);
            }
    EXPECT_EQ(mismatches, 0u);
    std::string expected;
    for (int z = 0; z < sz; ++z)
        expected += "\r- Computing gradients (" + std::to_string(100 * z / (sz - 1)) + "%) ...";
    EXPECT_EQ(printed, expected + "\n- Gradients computed.\n");
}

TEST(VolumeGradients, TexelsAreTheSixteenBitFormOfThePackedFloatsAndTheDensity)
{
    // Odd sizes, faces on every axis and values over the whole range, saturated ends included.
    const int sx = 7, sy = 4, sz = 3;
    // Density 1 over the whole face x = 0 puts the saturated end next to other values. The rest
    // varies in steps of 1/22.
    Volume volume = makeVolume(sx, sy, sz,
        [](int x, int y, int z) { return x == 0 ? 1.0f : float((x * 37 + y * 11 + z * 5) % 23) / 22.0f; });
    std::vector<float> g = gradientsOf(volume);
    // Holds one slice and is filled again for each z, with the row range 0 to sy covering all of
    // it.
    std::vector<uint16_t> slice(size_t(sx) * sy * gradientTexelChannels);
    for (int z = 0; z < sz; ++z) {
        computeGradientTexels(volume, z, 0, sy, slice.data());
        for (int y = 0; y < sy; ++y)
            for (int x = 0; x < sx; ++x) {
                const uint16_t* texel = &slice[gradientTexelChannels * (x + size_t(sx) * y)];
                // The texels must equal the rounded form of the packed floats exactly, so both
                // ways of computing a gradient have to follow the same rule.
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_EQ(texel[axis], unorm16(component(g, volume, x, y, z, axis)))
                        << x << "," << y << "," << z << " axis " << axis;
                // The fourth channel carries the sample unchanged, so one texel gives both the
                // gradient and the density.
                EXPECT_EQ(texel[3], *volume.texelAt(x, y, z)) << x << "," << y << "," << z;
            }
    }
}

TEST(VolumeGradients, UnormSixteenRoundsToNearestAndSaturates)
{
    // 0.25 * 65535 is 16383.75 and rounds up to 16384, while 0.75 * 65535 is 49151.25 and rounds
    // down. Values outside 0 to 1 stop at the ends.
    const struct {
        float value;
        uint16_t texel;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {1e-6f, 0}, {0.25f, 16384}, {0.5f, 32768} /* 32767.5: ties to even */,
        {0.75f, 49151}, {1.0f, 65535}, {1.00001f, 65535}, {2.0f, 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(unorm16(c.value), c.texel) << c.value;
}

// The same physical ramp (density change per unit of length, box longest side 1) gives the same
// largest gradient whatever the voxel counts and spacing; flat and empty volumes give 0.
TEST(VolumeGradients, LargestGradientIsPerBoxUnitAndFollowsTheSpacing)
{
    // The expected value is the slope per voxel divided by the voxel's length in the box. In the
    // cube a voxel is 1/20 long, so 0.01 gives 0.2. With x spacing 2 it is 2/40, the same length.
    // With z longest it is 1/40, which gives 0.4.
    const struct {
        const char* name;
        int size[3];
        float spacing[3];
        float slopePerVoxel;   // along x
        float expected;
    } cases[] = {
        {"cube, unit spacing", {20, 20, 20}, {1, 1, 1}, 0.01f, 0.2f},
        {"twice the voxels, half the slope", {40, 40, 40}, {1, 1, 1}, 0.005f, 0.2f},
        {"x twice as long per voxel", {20, 20, 20}, {2, 1, 1}, 0.01f, 0.2f},
        {"longest axis z", {10, 10, 40}, {1, 1, 1}, 0.01f, 0.4f},
        {"flat", {8, 8, 8}, {1, 1, 1}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The densities start at 0.1 and stay below 0.3, away from both ends of the range, so
        // saturation cannot flatten the ramp.
        Volume volume = makeVolume(
            c.size[0], c.size[1], c.size[2], [&](int x, int, int) { return 0.1f + c.slopePerVoxel * x; });
        volume.spacingX = c.spacing[0];
        volume.spacingY = c.spacing[1];
        volume.spacingZ = c.spacing[2];
        // A slope of 0.005 a voxel held to 1 / 65535 of the range: about a tenth of a per cent.
        EXPECT_NEAR(largestGradient(volume), c.expected, 1e-3f);
    }
    // A default volume has a single voxel and so no difference to measure.
    EXPECT_EQ(largestGradient(Volume()), 0.0f);
}
