/*
 * Checks how float channels become bytes, and how a colour wheel with a midpoint bar turns a
 * position into a colour. ColorChooser blends the hue at the pointer's angle with midpointColor by
 * the distance from the centre, and the result is truncated to bytes. The bar writes
 * midpointColor, which the next pick reads, so the order of the calls matters. The choosers here
 * have radius 0.5 and centre (1.2, 0.7).
 */
#include "core/color.h"
#include "transfer/color_chooser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Truncation, not rounding: 0.5 gives 127.5 and so 127, 0.999 gives 254.7 and so 254. Clamping has
// to precede the conversion, since C++ leaves the cast of an out-of-range or non-finite float to
// int undefined.
TEST(TransferColor, ChannelRuleClampsTruncatesAndDefinesNonFiniteInputs)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        int out;
    } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.999f, 254}, {0.0f, 0}, {1.5f, 255}, {-0.2f, 0}, {1e30f, 255},
        {-1e30f, 0}, {inf, 255}, {-inf, 0}, {std::nanf(""), 0}, {-0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Color::channelFromFloat(c.in), c.out) << "input " << c.in;
}

TEST(TransferColor, EveryByteSurvivesTheRoundTripAndReadsAsSingleOfByteOver255)
{
    for (int byte = 0; byte < 256; ++byte) {
        Color c;
        c.r = static_cast<uint8_t>(byte);
        // The quotient is taken in double and rounded to float once. On the way back through
        // setGreen, a product slightly under the byte would truncate to one less.
        EXPECT_EQ(c.red(), static_cast<float>(byte / 255.0)) << byte;
        c.setGreen(c.red());
        EXPECT_EQ(c.g, byte);
    }
    const Color fromFloats(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_EQ(fromFloats.r, 51);
    EXPECT_EQ(fromFloats.g, 102);
    EXPECT_EQ(fromFloats.b, 153);
    EXPECT_EQ(fromFloats.a, 255);
}

namespace {

struct Rgb {
    int r, g, b;
};

void expectRgb(const Color& c, Rgb want, const char* what)
{
    EXPECT_EQ(c.r, want.r) << what;
    EXPECT_EQ(c.g, want.g) << what;
    EXPECT_EQ(c.b, want.b) << what;
}

}   // namespace

TEST(TransferColorChooser, PicksRimHalfWayAndCentreWithWhiteMidpoint)
{
    // At (1.45, 0.7) the distance is 0.25, half the radius, so red and white mix evenly and green
    // and blue come to 127. Straight up is 90 degrees, half way between yellow and green, hence
    // 127 red.
    const struct {
        float x, y;
        Rgb want;
        const char* what;
    } cases[] = {
        {1.7f, 0.7f, {255, 0, 0}, "rim 0 degrees"},
        {1.2f, 1.2f, {127, 255, 0}, "rim straight up"},
        {0.7f, 0.7f, {0, 255, 255}, "rim 180 degrees"},
        {1.2f, 0.2f, {127, 0, 255}, "rim straight down"},
        {1.45f, 0.7f, {255, 127, 127}, "half way at 0"},
        {1.2f, 0.7f, {255, 255, 255}, "centre"},
    };
    for (const auto& c : cases) {
        ColorChooser chooser(0.5f, 1.2f, 0.7f);
        chooser.pickWheelColor(c.x, c.y);
        expectRgb(chooser.chosenColor, c.want, c.what);
        EXPECT_EQ(chooser.chosenColor.a, 255) << c.what;
    }
}

// The bar's grey runs from black at y 0.2 to white at 1.2, so 0.7 gives 127.
TEST(TransferColorChooser, MidpointBarSetsTheCentreGreyUsedByLaterPicks)
{
    ColorChooser chooser(0.5f, 1.2f, 0.7f);
    chooser.setMidpointFromBar(0.7f);
    expectRgb(chooser.midpointColor, {127, 127, 127}, "bar half way");
    chooser.setMidpointFromBar(1.2f);
    expectRgb(chooser.midpointColor, {255, 255, 255}, "bar top");
    chooser.setMidpointFromBar(0.2f);
    expectRgb(chooser.midpointColor, {0, 0, 0}, "bar bottom");
    EXPECT_EQ(chooser.midpointColor.a, 255);
    expectRgb(chooser.chosenColor, {255, 255, 255}, "bar leaves the chosen colour");

    // 0.25 above the centre is half the radius: half of the rim's (127.5, 255, 0) over black gives
    // (63, 127, 0).
    chooser.pickWheelColor(1.2f, 0.95f);
    expectRgb(chooser.chosenColor, {63, 127, 0}, "half way up, black midpoint");
}

TEST(TransferColorChooser, EdgesCountAsInside)
{
    const ColorChooser chooser(0.5f, 1.2f, 0.7f);
    EXPECT_TRUE(chooser.containsWheel(1.7f, 0.7f));
    EXPECT_TRUE(chooser.containsWheel(1.2f, 0.2f));
    EXPECT_FALSE(chooser.containsWheel(1.71f, 0.7f));
    EXPECT_TRUE(chooser.containsMidpointBar(0.25f, 0.2f));
    EXPECT_TRUE(chooser.containsMidpointBar(0.4f, 1.2f));
    EXPECT_FALSE(chooser.containsMidpointBar(0.41f, 0.7f));
    EXPECT_FALSE(chooser.containsMidpointBar(0.3f, 1.21f));
}

TEST(TransferColorChooser, SetChosenColorKeepsAlphaAndMidpoint)
{
    ColorChooser chooser(0.5f, 1.2f, 0.7f);
    chooser.setMidpointFromBar(0.7f);
    chooser.setChosenColor(51 / 255.0f, 102 / 255.0f, 153 / 255.0f);
    expectRgb(chooser.chosenColor, {51, 102, 153}, "shown light colour");
    EXPECT_EQ(chooser.chosenColor.a, 255);
    expectRgb(chooser.midpointColor, {127, 127, 127}, "midpoint untouched");
}
