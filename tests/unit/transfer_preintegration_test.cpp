#include "transfer/preintegration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int texels = 4096;
constexpr int size = 65;   // small, so that every test walks all entries quickly

struct Rgba {
    int r, g, b, a;
};

std::vector<uint8_t> lookupTable(const std::function<Rgba(int texel)>& texelOf)
{
    std::vector<uint8_t> table(texels * 4);
    for (int k = 0; k < texels; ++k) {
        const Rgba c = texelOf(k);
        table[k * 4 + 0] = uint8_t(c.r);
        table[k * 4 + 1] = uint8_t(c.g);
        table[k * 4 + 2] = uint8_t(c.b);
        table[k * 4 + 3] = uint8_t(c.a);
    }
    return table;
}

std::vector<float> tableOf(const std::vector<uint8_t>& lookup)
{
    std::vector<float> out;
    computePreintegrationTable(lookup.data(), texels, size, out);
    return out;
}

const float* entry(const std::vector<float>& table, int front, int back)
{
    return &table[(size_t(back) * size + front) * 4];
}

// What the shader makes of an entry: opacity of a segment of the given length, and colour.
float segmentOpacity(const float* e, float length) { return 1.0f - std::exp(-e[3] * length); }
float segmentRed(const float* e) { return e[3] > 0 ? e[0] / e[3] : 0.0f; }

}   // namespace

TEST(Preintegration, ConstantFunctionGivesItsOwnOpacityAtTheReferenceStepEverywhere)
{
    const struct {
        int alpha;
    } cases[] = {{0}, {1}, {51}, {128}, {254}};
    for (const auto& c : cases) {
        const std::vector<float> table = tableOf(lookupTable([&](int) {
            return Rgba{255, 128, 0, c.alpha};
        }));
        for (int back = 0; back < size; back += 8)
            for (int front = 0; front < size; front += 4) {
                const float* e = entry(table, front, back);
                EXPECT_NEAR(segmentOpacity(e, preintegrationReferenceStep), c.alpha / 255.0f, 1e-4)
                    << c.alpha << " " << front << " " << back;
                if (c.alpha > 0) {
                    EXPECT_NEAR(segmentRed(e), 1.0f, 1e-5);
                    EXPECT_NEAR(e[1] / e[3], 128 / 255.0f, 1e-5);
                    EXPECT_NEAR(e[2], 0.0f, 1e-6);
                }
            }
    }
}

TEST(Preintegration, OpaqueEntryHasAFiniteExtinction)
{
    const double extinction = extinctionOfOpacity(255);
    EXPECT_TRUE(std::isfinite(extinction));
    EXPECT_NEAR(1.0 - std::exp(-extinction * preintegrationReferenceStep), preintegrationMaxOpacity, 1e-6);
    EXPECT_EQ(extinctionOfOpacity(0), 0.0);
}

// The fault that pre-integration mends: a feature narrower than the density change of one
// step is missed by both end samples, but not by the segment between them.
TEST(Preintegration, NarrowFeatureBetweenTheEndsOfASegmentCounts)
{
    // Opaque white between densities 0.5 and about 0.503, transparent elsewhere.
    const std::vector<float> table = tableOf(lookupTable([](int k) {
        return k >= 2048 && k < 2060 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    }));
    const int low = 24, high = 40;   // densities 0.375 and 0.625
    EXPECT_EQ(entry(table, low, low)[3], 0.0f);
    EXPECT_EQ(entry(table, high, high)[3], 0.0f);
    const float* across = entry(table, low, high);
    // 12 texels of extinction over a range of 0.25 in density.
    const double expected = extinctionOfOpacity(255) * (12.0 / texels) / 0.25;
    EXPECT_NEAR(across[3], expected, expected * 0.05);
    EXPECT_NEAR(segmentRed(across), 1.0f, 1e-4);
    // Either direction through the feature sees the same.
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(entry(table, high, low)[c], across[c]);
    // A segment that stays on one side of the feature sees nothing.
    EXPECT_EQ(entry(table, 0, low)[3], 0.0f);
    EXPECT_EQ(entry(table, high, size - 1)[3], 0.0f);
}

// Empty-space skipping passes over segments whose densities the lookup table shows none of:
// their entries must be exactly 0, also where a range ends inside the texel next to an opaque
// one (the table's entries lie at densities j / 255, between the texels' centres).
TEST(Preintegration, RangesTheLookupTableDoesNotShowAreExactlyTransparent)
{
    // Opaque below texel 1670, transparent from it on; density 104 / 255 lies in the upper half
    // of texel 1670, where filtering reads only transparent texels, 103 / 255 below it.
    std::vector<float> table;
    const std::vector<uint8_t> lookup = lookupTable([](int k) {
        return k < 1670 ? Rgba{200, 100, 50, 90} : Rgba{0, 0, 0, 0};
    });
    computePreintegrationTable(lookup.data(), texels, preintegrationTableSize, table);
    const struct {
        int front, back;
        bool transparent;
    } cases[] = {{104, 200, true}, {200, 104, true}, {104, 104, true}, {104, 105, true}, {255, 104, true},
        {103, 200, false}, {103, 103, false}, {0, 255, false}};
    for (const auto& c : cases) {
        const float* e = &table[(size_t(c.back) * preintegrationTableSize + c.front) * 4];
        if (c.transparent)
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(e[channel], 0.0f) << c.front << " " << c.back << " channel " << channel;
        else
            EXPECT_GT(e[3], 0.0f) << c.front << " " << c.back;
    }
}

TEST(Preintegration, MeansOverAdjacentRangesAddUp)
{
    const std::vector<float> table = tableOf(lookupTable([](int k) {
        return Rgba{(k * 7) % 256, 255 - k / 16, (k / 5) % 256, (k * 13) % 256};
    }));
    const struct {
        int a, b, c;
    } cases[] = {{0, 10, 64}, {5, 6, 7}, {30, 31, 60}, {1, 33, 64}};
    for (const auto& t : cases)
        for (int channel = 0; channel < 4; ++channel) {
            const double whole = entry(table, t.a, t.c)[channel] * (t.c - t.a);
            const double parts =
                entry(table, t.a, t.b)[channel] * (t.b - t.a) + entry(table, t.b, t.c)[channel] * (t.c - t.b);
            EXPECT_NEAR(whole, parts, 1e-3 * std::max(1.0, std::abs(whole)))
                << t.a << " " << t.b << " " << t.c;
        }
}

TEST(Preintegration, ColourIsWeightedByExtinction)
{
    // Faint red below density 0.5, dense blue above: a segment across the boundary is
    // mostly blue, in the ratio of the two extinctions.
    const std::vector<float> table = tableOf(lookupTable([](int k) {
        return k < 2048 ? Rgba{255, 0, 0, 10} : Rgba{0, 0, 255, 200};
    }));
    const float* across = entry(table, 16, 48);   // 0.25 .. 0.75, half on each side
    const double red = extinctionOfOpacity(10), blue = extinctionOfOpacity(200);
    EXPECT_NEAR(across[0] / across[3], red / (red + blue), 0.01);
    EXPECT_NEAR(across[2] / across[3], blue / (red + blue), 0.01);
    EXPECT_NEAR(across[3], 0.5 * (red + blue), 0.01 * blue);
}

TEST(Preintegration, LinearRampAveragesItsEnds)
{
    const std::vector<float> table = tableOf(lookupTable([](int k) { return Rgba{k / 16, 0, 0, 100}; }));
    const struct {
        int front, back;
    } cases[] = {{0, 64}, {10, 20}, {63, 2}, {32, 33}};
    for (const auto& c : cases) {
        const double mid = 0.5 * (c.front + c.back) / (size - 1);   // mean density of the range
        EXPECT_NEAR(segmentRed(entry(table, c.front, c.back)), mid * 255.0 / 255.0, 0.005)
            << c.front << " " << c.back;
    }
}
