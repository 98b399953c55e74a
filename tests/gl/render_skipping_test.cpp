#include "tests/gl/render_fixture.h"

#include "transfer/transfer_function_editor.h"

using namespace render_test;

namespace {

bool anyLit(const Image& image)
{
    return std::any_of(image.rgba.begin(), image.rgba.end(), [](uint8_t c) { return c != 0; });
}

class RenderSkipping : public RenderFixture {
protected:
    void TearDown() override
    {
        setUniformInt("skipEmptySpace", 1);
        RenderFixture::TearDown();
    }

    // The scene with and without empty-space skipping; returns the picture with it.
    Image expectSameWithoutSkipping(const PictureSetting& scene)
    {
        SCOPED_TRACE(scene.name);
        setUniformInt("skipEmptySpace", 1);
        Image skipping = renderScene(scene);
        setUniformInt("skipEmptySpace", 0);
        Image marching = renderScene(scene);
        setUniformInt("skipEmptySpace", 1);
        EXPECT_LE(largestDifference(skipping.rgba, marching.rgba), 1);
        return skipping;
    }

    void expectEveryMethodSameWithoutSkipping()
    {
        for (const PictureSetting& scene : everyMethod())
            expectSameWithoutSkipping(scene);
    }
};

// Transparent below 0.25 and opaque above it, or (inverted) the other way round.
Rgba opaqueAbove(float v) { return Rgba{255, 200, 100, uint8_t(v >= 0.25f ? 200 : 0)}; }
Rgba opaqueBelow(float v) { return Rgba{100, 200, 255, uint8_t(v < 0.25f ? 30 : 0)}; }

const PictureSetting compositing = {"compositing", 0, 0, 1, 0, 0};
const PictureSetting compositingLit = {"compositing lit", 0, 1, 1, 0, 0};

}   // namespace

TEST_F(RenderSkipping, EveryMethodOfTheDemoHeadIsTheSame)
{
    showDemoHead();
    expectEveryMethodSameWithoutSkipping();
    // A region made transparent, then one made opaque.
    setTransferFunction([](float v) { return v > 0.5f ? demoTransfer(v) : Rgba{255, 255, 255, 0}; });
    expectEveryMethodSameWithoutSkipping();
    setTransferFunction([](float v) {
        return v > 0.3f && v < 0.4f ? Rgba{255, 255, 255, 255} : demoTransfer(v);
    });
    expectEveryMethodSameWithoutSkipping();
    // Clipped through the head: rays start inside the material.
    renderState.clipYPlus = 0.45f;
    rayCaster->entryExitDirty = true;
    expectEveryMethodSameWithoutSkipping();
}

TEST_F(RenderSkipping, EveryMethodOfTheFixturesIsTheSame)
{
    struct Fixture {
        const char* name;
        int size[3];
        DensityField field;
    } fixtures[] = {
        {"ball", {48, 40, 24}, solidBall(0.35f, 0.7f, 48)},
        {"cone ball", {40, 40, 40}, coneBall(0.4f)},
        {"half box", {33, 17, 9}, [](float u, float, float) { return u < 0.5f ? 0.6f : 0.0f; }},
        // Thin shells one voxel apart from empty space: bricks border on them everywhere.
        {"shells", {64, 64, 64},
            [](float u, float v, float w) {
                float r = distanceFromCentre(u, v, w);
                return std::fmod(r * 64.0f, 9.0f) < 1.0f && r < 0.5f ? 0.9f : 0.0f;
            }},
        // Faint noise everywhere, no brick at 0: MIP trims the ends no brighter than a few of
        // the ray's own samples, here a dim ball with a bright side.
        {"noisy ball", {48, 48, 48},
            [](float u, float v, float w) {
                float noise = std::abs(std::fmod(std::sin(u * 127.1f + v * 311.7f + w * 74.7f) * 43758.5f, 1.0f));
                if (distanceFromCentre(u, v, w) < 0.3f)
                    return u > 0.6f ? 0.9f : 0.4f;
                return 0.012f * noise;
            }},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        uploadVolume(f.size[0], f.size[1], f.size[2], f.field);
        setTransferFunction(opaqueAbove);
        rayCaster->entryExitDirty = true;
        expectEveryMethodSameWithoutSkipping();
        setTransferFunction(opaqueBelow);
        expectEveryMethodSameWithoutSkipping();
    }
}

// A ball of density 0.3 that the first transfer function does not show: its bricks are
// passed over, until an edit shows them, when they must be drawn.
TEST_F(RenderSkipping, BricksThatAnEditMakesVisibleAreDrawn)
{
    uploadVolume(64, 64, 64, solidBall(0.3f, 0.3f, 64));
    setTransferFunction([](float v) { return Rgba{255, 255, 255, uint8_t(v > 0.5f ? 255 : 0)}; });
    EXPECT_FALSE(anyLit(expectSameWithoutSkipping(compositing)));
    setTransferFunction(opaqueAbove);
    Image shown = expectSameWithoutSkipping(compositingLit);
    EXPECT_GT(shown.at(viewSize / 2, viewSize / 2)[3], 200);
    // And back: transparent again.
    setTransferFunction([](float) { return Rgba{255, 255, 255, 0}; });
    EXPECT_FALSE(anyLit(expectSameWithoutSkipping(compositing)));

    // The iso value: above the ball nothing is hit, below it the ball is.
    const PictureSetting above = {"first hit above", 3, 0, 1, 0, 0.35f};
    EXPECT_FALSE(anyLit(expectSameWithoutSkipping(above)));
    const PictureSetting below = {"first hit below", 3, 0, 1, 0, 0.25f};
    EXPECT_EQ(expectSameWithoutSkipping(below).at(viewSize / 2, viewSize / 2)[3], 255);
}

// The editor's own rebuild (every mouse event, options loads) classifies the bricks anew.
TEST_F(RenderSkipping, TheEditorsRebuildUpdatesTheSkipTable)
{
    uploadVolume(64, 64, 64, solidBall(0.3f, 0.3f, 64));
    TransferFunctionEditor editor(0, 0, 4, 1);
    auto setPoints = [&](float opacityAtBall) {
        ControlPoint from, to;
        from.x = 0;
        from.color = Color(1, 1, 1, 0);
        to.x = 4;
        to.y = 1;
        to.color = Color(1, 1, 1, opacityAtBall > 0 ? 1 : 0);
        editor.transferFunction.replacePoints({from, to});
        editor.rebuildLookupTexture();
    };
    setPoints(0);
    EXPECT_FALSE(anyLit(expectSameWithoutSkipping(compositing)));
    setPoints(1);
    EXPECT_GT(expectSameWithoutSkipping(compositing).at(viewSize / 2, viewSize / 2)[3], 100);
}
