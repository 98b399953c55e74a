#include "volume/slab_plan.h"
#include "volume/texture_budget.h"
#include "volume/texels.h"
#include "textures/value_texture.h"
#include "volume/volume_level.h"

#include "tests/support/test_volumes.h"

#include <gtest/gtest.h>

namespace {

TEST(TextureBudget, MegabytesAreAWholeNumberAboveZero)
{
    struct Case {
        const char* text;
        bool valid;
        size_t bytes;
    } cases[] = {
        {"64", true, size_t(64) << 20},
        {"1", true, size_t(1) << 20},
        {"0", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"12MB", false, 0},
        {"-5", false, 0},
        {"1.5", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        size_t bytes = 7;
        std::string error;
        EXPECT_EQ(parseTextureBudget(c.text, bytes, error), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        } else {
            EXPECT_EQ(bytes, 7u) << c.text;
            EXPECT_NE(error.find(std::string("'") + c.text + "' is not one."), std::string::npos) << error;
        }
    }
}

TEST(TextureBudget, TheFinestLevelThatFitsHalvesEveryAxisRoundedUp)
{
    const auto anything = [](int, int, int) { return true; };
    struct Case {
        int size[3];
        size_t budget;
        int level;
        int shown[3];
    } cases[] = {
        {{512, 512, 512}, 0, 0, {512, 512, 512}},
        {{512, 512, 512}, size_t(256) << 20, 0, {512, 512, 512}},   // exactly 256 MB
        {{512, 512, 512}, size_t(64) << 20, 1, {256, 256, 256}},
        {{512, 512, 512}, size_t(1) << 20, 3, {64, 64, 64}},
        {{301, 370, 3}, 120000, 1, {151, 185, 2}},   // an axis stops at 2
        {{5, 5, 5}, 1, 2, {2, 2, 2}},                // the coarsest level whatever the budget
    };
    for (const Case& c : cases) {
        const VolumeLevel level = finestLevelThatFits(c.size[0], c.size[1], c.size[2], c.budget, anything);
        EXPECT_EQ(level.level, c.level) << c.size[0] << " " << c.budget;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(level.size[axis], c.shown[axis]) << c.size[0] << " " << c.budget;
    }
    // The driver's limits too: here no axis of more than 100 voxels.
    const VolumeLevel level =
        finestLevelThatFits(400, 90, 90, 0, [](int x, int y, int z) { return std::max({x, y, z}) <= 100; });
    EXPECT_EQ(level.level, 2);
    EXPECT_EQ(levelFraction(level.level), "1/4");
}

TEST(SlabPlan, SlabsAcrossTheLongestAxisAsFewAsTheDriverHolds)
{
    // A driver that holds up to a million texels, none wider than 600 along any axis.
    const TextureHolds holds = [](int x, int y, int z) {
        return x <= 600 && y <= 600 && z <= 600 && size_t(x) * y * z <= 1000000;
    };
    struct Case {
        int size[3];
        int count, axis, voxels;
    } cases[] = {
        {{100, 100, 100}, 1, 2, 0},     // one texture
        {{100, 100, 200}, 3, 2, 68},    // 2 slabs of 100 + 2 would be 1.02 million; 67 made even
        {{1000, 30, 30}, 2, 0, 500},    // wider than 600: across x
        {{100, 1000, 100}, 0, 2, 0},    // 4 slabs of 250 + 4 hold 2.54 million: none fits
    };
    for (const Case& c : cases) {
        const SlabLayout layout = planSlabs(c.size[0], c.size[1], c.size[2], holds);
        EXPECT_EQ(layout.count, c.count) << c.size[0] << " " << c.size[1] << " " << c.size[2];
        if (c.count > 1) {
            EXPECT_EQ(layout.axis, c.axis);
            EXPECT_EQ(layout.voxels, c.voxels);
            EXPECT_EQ(layout.firstHeld(1), c.voxels - slabOverlap);
            EXPECT_EQ(layout.heldCount(c.count - 1), c.size[c.axis] - (c.count - 1) * c.voxels + slabOverlap);
        }
    }
    // Forced slabs (the tests' way to slab a volume that fits), across the longest axis.
    const SlabLayout forced = planSlabs(40, 60, 50, holds, 25);
    EXPECT_EQ(forced.count, 3);
    EXPECT_EQ(forced.axis, 1);
    EXPECT_EQ(forced.heldCount(0), 25 + slabOverlap);
    EXPECT_EQ(forced.heldCount(1), 25 + 2 * slabOverlap);
    EXPECT_EQ(forced.heldCount(2), 10 + slabOverlap);
}

TEST(SampleLevel, StepsOfFourVoxelsOfTheFinestAxisReadTheHalfLevel)
{
    struct Case {
        int size[3];
        float spacing[3];
        float step;
        int levels, level;
    } cases[] = {
        {{903, 1110, 948}, {1, 1, 1}, 0.005f, 1, 1},   // 5.55 voxels a step
        {{602, 740, 632}, {1, 1, 1}, 0.005f, 1, 0},    // 3.7
        {{602, 740, 632}, {1, 1, 1}, 0.01f, 1, 1},     // a drag frame's doubled step
        {{903, 1110, 948}, {1, 1, 1}, 0.005f, 0, 0},   // no half level kept
        {{400, 400, 100}, {1, 1, 4}, 0.01f, 1, 1},     // z's 400 mm: 400 voxels of x and y
        {{100, 100, 400}, {4, 4, 1}, 0.0099f, 1, 0},   // 3.96 of z's
        {{100, 100, 400}, {4, 4, 0}, 0.0101f, 1, 1},   // no spacing counts as 1
    };
    for (const Case& c : cases) {
        Volume volume;
        volume.sizeX = c.size[0];
        volume.sizeY = c.size[1];
        volume.sizeZ = c.size[2];
        volume.spacingX = c.spacing[0];
        volume.spacingY = c.spacing[1];
        volume.spacingZ = c.spacing[2];
        EXPECT_EQ(sampleLevelFor(c.step, volume, c.levels), c.level) << c.size[0] << " " << c.step;
    }
}

TEST(SampleLevel, TheHalfLevelOfABoxAveragesItsVoxelPairsAsAMipmapLevel)
{
    // Density x / 10 + y / 100 + z / 1000: a texel's mean is that of its pairs' centres.
    const Volume volume =
        makeVolume(7, 4, 3, [](int x, int y, int z) { return x / 10.0f + y / 100.0f + z / 1000.0f; });
    const int first[3] = {1, 0, 2}, extent[3] = {5, 4, 1};   // odd x, one slice of z
    const std::vector<uint16_t> texels = halfLevelTexels(volume, first, extent);
    ASSERT_EQ(texels.size(), 2u * 2u * 1u);   // x 5 -> 2 (voxel 5 drops out), y 4 -> 2, z 1 -> 1
    const auto expected = [](float x, float y) { return unorm16(x / 10.0f + y / 100.0f + 2 / 1000.0f); };
    EXPECT_NEAR(texels[0], expected(1.5f, 0.5f), 1);   // voxels x 1, 2 and y 0, 1
    EXPECT_NEAR(texels[1], expected(3.5f, 0.5f), 1);
    EXPECT_NEAR(texels[3], expected(3.5f, 2.5f), 1);
}

// A scan's values get their texture where the volume is one texture at its voxels' level and
// all its textures with this one fit the budget; a volume without values never does.
TEST(TextureBudget, TheValuesTextureFitsBesideTheOthersOrIsLeftOut)
{
    Volume scan = volumeOfDensities(10, 10, 10, std::vector<float>(1000, 0.5f));
    scan.values.samples.assign(1000, 7);
    const Volume plain = volumeOfDensities(10, 10, 10, std::vector<float>(1000, 0.5f));
    VolumeTextures whole;
    whole.slabLayout.count = 1;
    VolumeTextures withoutGradients = whole;
    withoutGradients.gradientsFromDensity = true;
    VolumeTextures inSlabs = whole;
    inSlabs.slabLayout.count = 2;
    VolumeTextures coarser = whole;
    coarser.shownLevel = 1;
    VolumeTextures halfLevel = whole;
    halfLevel.prefilteredLevels = 1;
    struct Case {
        const Volume& volume;
        VolumeTextures layout;
        size_t budget;
        bool kept;
    } const cases[] = {
        {scan, whole, 12000, true},   // 2 + 8 + 2 bytes a voxel
        {scan, whole, 11999, false},
        {scan, withoutGradients, 4000, true},
        {scan, withoutGradients, 3999, false},
        {scan, inSlabs, size_t(1) << 30, false},
        {scan, coarser, size_t(1) << 30, false},
        {scan, halfLevel, size_t(1) << 30, false},
        {plain, whole, size_t(1) << 30, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepsValueTexture(c.volume, c.layout, c.budget), c.kept) << c.budget;
}

}   // namespace
