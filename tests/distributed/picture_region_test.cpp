// The occupied part of a picture, which is all compositing sends of it.
#include "distributed/picture_region.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Checks that occupiedRegion gives the smallest rectangle around the pixels of a 7 by 5 RGBA
// picture that hold a value in some channel. Each case sets a few pixels and compares the
// rectangle found with the one listed beside them.
constexpr int width = 7;
constexpr int height = 5;

std::vector<float> pictureWith(const std::vector<std::pair<int, int>>& pixels, int channel)
{
    std::vector<float> rgba(size_t(width) * height * 4, 0.0f);
    // Four floats a pixel, row after row: pixel (6, 4) starts at (4 * 7 + 6) * 4 = 136.
    for (const auto& [x, y] : pixels)
        rgba[(size_t(y) * width + x) * 4 + channel] = 0.25f;
    return rgba;
}

}   // namespace

TEST(PictureRegion, HoldsEveryPixelWithAnythingInIt)
{
    struct Case {
        std::vector<std::pair<int, int>> pixels;
        int channel;
        PixelRegion expected;
    };
    const Case cases[] = {
        {{}, 3, {0, 0, 0, 0}},
        {{{0, 0}}, 3, {0, 0, 1, 1}},
        {{{6, 4}}, 0, {6, 4, 1, 1}},   // colour alone counts (X-ray's light, say)
        {{{6, 0}, {0, 4}}, 3, {0, 0, 7, 5}},
        {{{2, 1}, {4, 3}, {3, 2}}, 2, {2, 1, 3, 3}},
        {{{5, 1}, {1, 3}}, 1, {1, 1, 5, 3}},
    };
    for (const Case& c : cases) {
        const PixelRegion region = occupiedRegion(pictureWith(c.pixels, c.channel), width, height);
        EXPECT_EQ(region.pixels(), c.expected.pixels());
        // An empty region is judged by its pixel count alone, as it has no position to compare.
        if (!c.expected.empty()) {
            EXPECT_EQ(region.x, c.expected.x);
            EXPECT_EQ(region.y, c.expected.y);
            EXPECT_EQ(region.width, c.expected.width);
            EXPECT_EQ(region.height, c.expected.height);
        }
    }
}
