// Gradients worked out in the shader from the intensity texture (what a volume past the size of
// a gradient texture is lit with) against the gradient texture: the same pictures.
#include "tests/gl/render_fixture.h"

using namespace render_test;

namespace {

struct PictureChange {
    int largest = 0;
    int pixelsOverOne = 0;
    int pixelsShown = 0;
    double meanLevels = 0.0;   // over the channels of the pixels shown
};

PictureChange pictureChange(const Image& before, const Image& after)
{
    PictureChange change;
    double sum = 0.0;
    for (size_t pixel = 0; pixel + 4 <= before.rgba.size(); pixel += 4) {
        int largest = 0;
        for (size_t c = pixel; c < pixel + 4; ++c) {
            const int d = std::abs(int(before.rgba[c]) - int(after.rgba[c]));
            largest = std::max(largest, d);
            sum += d;
        }
        change.largest = std::max(change.largest, largest);
        change.pixelsOverOne += largest > 1;
        change.pixelsShown += before.rgba[pixel + 3] != 0;
    }
    change.meanLevels = sum / std::max(1, 4 * change.pixelsShown);
    return change;
}

class RenderGradients : public RenderFixture {
protected:
    void TearDown() override
    {
        setUniformInt(uniform::gradientsFromDensity, 0);
        RenderFixture::TearDown();
    }

    // The filtering rounds at each of the seven points on its own, so a pixel here and there
    // (where a sharp edge catches the highlight) lands a few levels apart; the picture as a whole
    // stays within a level.
    void expectSameFromDensity(const PictureSetting& scene)
    {
        SCOPED_TRACE(scene.name);
        setUniformInt(uniform::gradientsFromDensity, 0);
        const Image stored = renderScene(scene);
        setUniformInt(uniform::gradientsFromDensity, 1);
        const Image computed = renderScene(scene);
        setUniformInt(uniform::gradientsFromDensity, 0);
        const PictureChange change = pictureChange(stored, computed);
        EXPECT_LE(change.pixelsOverOne, change.pixelsShown / 200) << change.pixelsShown;
        EXPECT_LE(change.largest, 8);
        EXPECT_LT(change.meanLevels, 0.1);
    }
};

const PictureSetting litScenes[] = {
    {"compositing lit", 0, 1, 1, 0, 0},
    {"compositing lit adaptive", 0, 1, 0, 0, 0},
    {"first hit bone", 3, 0, 1, 0, 0.5f},
    {"first hit skin", 3, 0, 0, 0, 0.15f},
};

}   // namespace

TEST_F(RenderGradients, TheDemoHeadLooksTheSameWithGradientsFromTheDensities)
{
    showDemoHead();
    for (const PictureSetting& scene : litScenes)
        expectSameFromDensity(scene);
    renderState.clipYPlus = 0.4f;   // cut open: the gradients inside
    rayCaster->entryExitDirty = true;
    for (const PictureSetting& scene : litScenes)
        expectSameFromDensity(scene);
}

TEST_F(RenderGradients, ABallLitOnEveryAxisLooksTheSame)
{
    uploadVolume(48, 40, 36, solidBall(0.35f, 0.8f, 48));
    setTransferFunction([](float v) { return Rgba{255, 220, 180, uint8_t(v > 0.3f ? 180 : 0)}; });
    for (const PictureSetting& scene : litScenes)
        expectSameFromDensity(scene);
}
