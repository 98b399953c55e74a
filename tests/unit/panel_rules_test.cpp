#include "scene/scene_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SliceCase {
    int typed;
    int count;
    int expectedNumber;
    float expectedPosition;
};

TEST(PanelRules, SliceNumberIsClampedAndGivesItsTextureCoordinate)
{
    const SliceCase cases[] = {
        {0, 256, 1, 0.0f}, {-3, 256, 1, 0.0f}, {1, 256, 1, 0.0f},
        {128, 256, 128, 127.0f / 255.0f},   // direction x of a 256 x 256 x 128 volume
        {128, 128, 128, 1.0f},              // direction z of the same volume
        {256, 256, 256, 1.0f}, {300, 256, 256, 1.0f},
        {5, 1, 1, 0.5f},   // one slice: the centre of its only texel
        {7, 0, 1, 0.5f},   // no volume yet: nothing to clamp to
    };
    for (const SliceCase& c : cases) {
        SCOPED_TRACE("typed " + std::to_string(c.typed) + " of " + std::to_string(c.count));
        const int number = clampSliceNumber(c.typed, c.count);
        EXPECT_EQ(number, c.expectedNumber);
        EXPECT_EQ(slicePositionFor(number, c.count), c.expectedPosition);
    }
}

TEST(PanelRules, SliceCountFollowsDirectionWithUnknownDirectionsAsZ)
{
    EXPECT_EQ(sliceCountFor(0, 256, 200, 128), 256);
    EXPECT_EQ(sliceCountFor(1, 256, 200, 128), 200);
    EXPECT_EQ(sliceCountFor(2, 256, 200, 128), 128);
    EXPECT_EQ(sliceCountFor(7, 256, 200, 128), 128);
}

TEST(PanelRules, ClipLimitLeavesASlabOfOneThousandth)
{
    EXPECT_EQ(clipUpperLimit(0.3f), 0.699f);
    EXPECT_EQ(clipUpperLimit(0.0f), 0.999f);
    // Subtracted in double, then rounded: not the same as the single-precision difference
    // for every input, and 0.999f - 0.999f leaves nothing.
    EXPECT_EQ(
        clipUpperLimit(0.1f), static_cast<float>(static_cast<double>(0.999f) - static_cast<double>(0.1f)));
    EXPECT_EQ(clipUpperLimit(0.999f), 0.0f);
    // After a load the limits are 0..1, so the other fraction can be 1: the limit never goes
    // below the lower limit 0.
    EXPECT_EQ(clipUpperLimit(1.0f), 0.0f);
}

TEST(PanelRules, FileKindByTheLastFourCharacters)
{
    const struct {
        const char* name;
        FileKind kind;
    } cases[] = {
        {"volume.dat", FileKind::Volume},
        {"volume.DAT", FileKind::Volume},
        {"dir/x.y.dat", FileKind::Volume},
        {"volume.Dat", FileKind::Other},
        {"volume.dAT", FileKind::Other},
        {"a.xml", FileKind::Options},
        {"b.XML", FileKind::Options},
        {"b.Xml", FileKind::Other},
        {"dat", FileKind::Other},
        {".da", FileKind::Other},
        {"xml", FileKind::Other},
        {"", FileKind::Other},
        {"volume.raw", FileKind::Other},
        {"volume.dat ", FileKind::Other},
        {"head.nii.gz", FileKind::Scan},
        {"head.NII", FileKind::Scan},
        {"pair.hdr", FileKind::Scan},
        {"scan.nhdr", FileKind::Scan},
        {"series/", FileKind::Scan},   // a folder chosen with Ctrl+click
        {"a/", FileKind::Scan},
        {"head.gz", FileKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileKindOf(c.name), c.kind);
    }
}

TEST(PanelRules, SliceCaptionNamesAxisAndRange)
{
    EXPECT_EQ(sliceCaptionText('X', 256), "Choose X-Slice [1...256]");
    EXPECT_EQ(sliceCaptionText('Z', 1), "Choose Z-Slice [1...1]");
}

}   // namespace
