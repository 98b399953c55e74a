#include "transfer/transfer_function.h"
#include "transfer/transfer_function_editor.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Texel {
    int r, g, b, a;
};

Texel texelAt(const std::vector<uint8_t>& table, int k, int offset = 0)
{
    const uint8_t* t = table.data() + offset + k * 4;
    return {t[0], t[1], t[2], t[3]};
}

void expectTexel(Texel got, Texel want, int k)
{
    EXPECT_EQ(got.r, want.r) << "texel " << k;
    EXPECT_EQ(got.g, want.g) << "texel " << k;
    EXPECT_EQ(got.b, want.b) << "texel " << k;
    EXPECT_EQ(got.a, want.a) << "texel " << k;
}

ControlPoint pointOf(float x, Color color)
{
    ControlPoint p;
    p.x = x;
    p.color = color;
    return p;
}

}   // namespace

TEST(TransferLookup, DefaultTableTexels)
{
    TransferFunction f(4.0f, 1.0f);
    insertDefaultPoints(f, 4.0f, 1.0f);
    std::vector<uint8_t> table(lookupTableBytes, 0xAB);
    evaluateLookupTable(f, 4.0f, table.data());
    const struct {
        int k;
        Texel want;
    } cases[] = {{0, {255, 0, 0, 0}}, {1023, {255, 254, 254, 102}}, {1024, {255, 255, 255, 102}},
        {1366, {0, 255, 0, 51}}, {2731, {255, 255, 0, 178}}, {4095, {0, 0, 254, 254}}};
    for (const auto& c : cases)
        expectTexel(texelAt(table, c.k), c.want, c.k);
    for (int k = 0; k < lookupTexelCount; ++k) {   // every texel covered: no pair yields AB AB AB AB
        const Texel t = texelAt(table, k);
        ASSERT_FALSE(t.r == 0xAB && t.g == 0xAB && t.b == 0xAB && t.a == 0xAB) << k;
    }
}

TEST(TransferLookup, PointsOutsideThePlotNeverIndexOutsideTheTable)
{
    const int guard = 256;
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    const std::vector<std::vector<ControlPoint>> lists = {
        {pointOf(-3.0f, red), pointOf(2.0f, green), pointOf(9.0f, blue)},
        {pointOf(-1e30f, red), pointOf(1e30f, green)},
        {pointOf(-INFINITY, green), pointOf(INFINITY, blue), pointOf(-INFINITY, red)},
        {pointOf(4.0f, red), pointOf(8.0f, blue)},
    };
    std::vector<uint8_t> buffer(lookupTableBytes + 2 * guard);
    for (size_t l = 0; l < lists.size(); ++l) {
        std::fill(buffer.begin(), buffer.end(), 0xCD);
        TransferFunction f(4.0f, 1.0f);
        f.replacePoints(lists[l]);
        evaluateLookupTable(f, 4.0f, buffer.data() + guard);
        for (int i = 0; i < guard; ++i) {
            ASSERT_EQ(buffer[i], 0xCD) << "list " << l << ", before the table, byte " << i;
            ASSERT_EQ(buffer[guard + lookupTableBytes + i], 0xCD)
                << "list " << l << ", after the table, byte " << i;
        }
        if (l == 0) {
            expectTexel(texelAt(buffer, 0, guard), {255, 0, 0, 255}, 0);         // -3 clamps to texel 0
            expectTexel(texelAt(buffer, 2048, guard), {0, 255, 0, 255}, 2048);   // the green pair starts here
            const Texel last = texelAt(buffer, 4095, guard);                     // 9 clamps to the table end
            EXPECT_LE(last.g, 1);
            EXPECT_GE(last.b, 254);
        }
        if (l == 3)   // a pair wholly beyond the end covers nothing
            expectTexel(texelAt(buffer, 4095, guard), {0xCD, 0xCD, 0xCD, 0xCD}, 4095);
    }
}

TEST(TransferLookup, NanPositionCountsAsZero)
{
    std::vector<uint8_t> table(lookupTableBytes, 0xCD);
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    TransferFunction f(4.0f, 1.0f);
    f.replacePoints({pointOf(0.0f, red), pointOf(std::nanf(""), green), pointOf(4.0f, blue)});
    evaluateLookupTable(f, 4.0f, table.data());
    expectTexel(texelAt(table, 0), {0, 255, 0, 255}, 0);
    expectTexel(texelAt(table, 4095), {0, 0, 254, 255}, 4095);
}

TEST(TransferLookup, UncoveredTexelsKeepTheirContentAndSingleTexelPairsTakeTheLeftColour)
{
    std::vector<uint8_t> table(lookupTableBytes, 0xCD);
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 0.5f);
    TransferFunction f(4.0f, 1.0f);
    // 1.0 and 1.0 + 4/4096 are one texel apart: that pair covers exactly texel 1024.
    f.replacePoints(
        {pointOf(1.0f, red), pointOf(1.0f + 4.0f / 4096.0f, green), pointOf(2.0f, blue), pointOf(1.5f, red)});
    evaluateLookupTable(f, 4.0f, table.data());
    expectTexel(texelAt(table, 1023), {0xCD, 0xCD, 0xCD, 0xCD}, 1023);
    expectTexel(texelAt(table, 1024), {255, 0, 0, 255}, 1024);
    expectTexel(texelAt(table, 1025), {0, 255, 0, 255}, 1025);
    expectTexel(texelAt(table, 2048), {0xCD, 0xCD, 0xCD, 0xCD}, 2048);   // 2.0 -> 1.5 runs backwards: skipped
}

namespace {

Volume volumeOf(const std::vector<std::pair<float, int>>& samples)
{
    Volume v;
    v.samples.clear();
    for (const auto& s : samples)
        v.samples.insert(v.samples.end(), s.second, unorm16(s.first));
    v.sizeX = static_cast<int>(v.samples.size());
    return v;
}

struct Histogram {
    std::vector<int> counts = std::vector<int>(320, -1);
    std::vector<float> values = std::vector<float>(320, -1.0f);
    int maxCount = -1;
};

Histogram histogramOf(const Volume& v)
{
    Histogram h;
    computeLogHistogram(v, h.counts, h.values, h.maxCount);
    return h;
}

void expectHeightsInUnitRange(const Histogram& h)
{
    for (float value : h.values) {
        ASSERT_FALSE(std::isnan(value));
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

}   // namespace

TEST(TransferHistogram, BackgroundBinIsCountedButNeitherDrawnNorScaling)
{
    const Histogram h = histogramOf(
        volumeOf({{0.0f, 1000}, {0.001f, 500}, {0.5f, 50}, {0.25f, 5}, {1.0f, 1}, {0.752f, 1}, {0.999f, 2}}));
    EXPECT_EQ(h.counts[0], 1500);
    EXPECT_EQ(h.values[0], 0.0f);
    EXPECT_EQ(h.maxCount, 50);
    EXPECT_EQ(h.counts[160], 50);
    EXPECT_EQ(h.values[160], 1.0f);
    EXPECT_EQ(h.counts[80], 5);
    EXPECT_FLOAT_EQ(h.values[80], std::log(5.0f) / std::log(50.0f));
    EXPECT_EQ(h.counts[319], 3);   // 1.0 goes to the last bin with 0.999
    EXPECT_EQ(h.counts[240], 1);
    EXPECT_EQ(h.values[240], 0.0f);   // a single sample is log 1 = 0 high
    EXPECT_EQ(h.values[1], 0.0f);
    expectHeightsInUnitRange(h);
}

TEST(TransferHistogram, MaxCountZeroOrOneGivesFlatHeights)
{
    const Histogram empty = histogramOf(volumeOf({{0.0f, 64}}));
    EXPECT_EQ(empty.maxCount, 0);
    EXPECT_EQ(empty.counts[0], 64);
    expectHeightsInUnitRange(empty);
    for (float value : empty.values)
        EXPECT_EQ(value, 0.0f);

    const Histogram single = histogramOf(volumeOf({{0.0f, 64}, {0.5f, 1}, {0.25f, 1}}));
    EXPECT_EQ(single.maxCount, 1);
    expectHeightsInUnitRange(single);
    EXPECT_EQ(single.values[160], 1.0f);
    EXPECT_EQ(single.values[80], 1.0f);
    EXPECT_EQ(single.values[100], 0.0f);
}

TEST(TransferHistogram, SamplesOutsideTheUnitRangeStayInTheBins)
{
    const Histogram h = histogramOf(volumeOf({{-0.5f, 1}, {1.5f, 2}, {std::nanf(""), 3}, {0.5f, 4}}));
    EXPECT_EQ(h.counts[0], 4);
    EXPECT_EQ(h.counts[319], 2);
    EXPECT_EQ(h.counts[160], 4);
    expectHeightsInUnitRange(h);
}

TEST(TransferHistogram, LargeVolumeCountsEverySampleOnceOverAllItsChunks)
{
    // More samples than one counting chunk holds, the last chunk a short one, each bin a known count.
    const size_t count = 3 * (size_t(1) << 20) + 17;
    Volume volume;
    volume.sizeX = int(count);
    volume.samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        volume.samples[i] = unorm16((float(i % 320) + 0.5f) / 320.0f);
    const Histogram h = histogramOf(volume);
    for (int bin = 0; bin < 320; ++bin)
        EXPECT_EQ(h.counts[bin], int(count / 320 + (size_t(bin) < count % 320 ? 1 : 0))) << bin;
}
