#include "tests/gl/render_fixture.h"

#include "tools/volume_shapes.h"

using namespace render_test;

namespace {

using RenderScreenshots = RenderFixture;

// Skin faint and orange, bone opaque and white: what a user would set for the demo head.
Rgba demoTransfer(float v)
{
    auto ramp = [](float x, float from, float to) {
        return std::min(1.0f, std::max(0.0f, (x - from) / (to - from)));
    };
    float skin = ramp(v, 0.12f, 0.2f) * 0.06f;
    float bone = ramp(v, 0.5f, 0.8f);
    float alpha = std::max(skin, bone * 0.8f);
    float r = 1.0f, g = 0.6f + 0.4f * bone, b = 0.4f + 0.6f * bone;
    return Rgba{uint8_t(r * 255), uint8_t(g * 255), uint8_t(b * 255), uint8_t(alpha * 255)};
}

}   // namespace

// Pictures of every method on the demo head, for a person to look at (/tmp/render_*.png).
TEST_F(RenderScreenshots, EachMethodOfTheDemoVolume)
{
    const int size[3] = {128, 128, 96};
    std::vector<uint16_t> raw = makeVolumeShape(VolumeShape::Demo, size[0], size[1], size[2]);
    std::vector<float> samples(raw.begin(), raw.end());
    for (float& s : samples)
        s /= 4095.0f;
    uploadSamples(size[0], size[1], size[2], std::move(samples));
    setTransferFunction(demoTransfer);
    setViewport(0, 0, 512, 448);
    // Turn the face (-y) towards the eye on the diagonal, the top (+z) upwards.
    const float turn[16] = {
        0.7071f, 0, -0.7071f, 0, -0.5774f, -0.5774f, -0.5774f, 0, -0.4082f, 0.8165f, -0.4082f, 0, 0, 0, 0, 1};
    std::copy(turn, turn + 16, rotation);
    setLightTravel(0.4f, 0.8f, -0.5f);   // from the front, upper left of the face
    struct Shot {
        const char* name;
        int rendermode, lighting, stepmode, postprocessing;
        float iso;
    } shots[] = {
        {"compositing", 0, 0, 1, 0, 0},
        {"compositing_lit", 0, 1, 1, 0, 0},
        {"xray", 1, 0, 1, 0, 0},
        {"mip", 2, 0, 1, 0, 0},
        {"firsthit", 3, 0, 1, 0, 0.5f},
        {"firsthit_skin", 3, 0, 0, 0, 0.15f},
        {"mip_postprocessing", 2, 0, 0, 1, 0},
    };
    for (const Shot& shot : shots) {
        setMethod(shot.rendermode);
        setUniformInt("lighting", shot.lighting);
        setUniformInt("stepmode", shot.stepmode);
        setUniformFloat("isoValue", shot.iso);
        rayCaster->postprocessingEnabled = shot.postprocessing != 0;
        rayCaster->entryExitDirty = true;
        Image image = renderFrame();
        saveImage(image, std::string("/tmp/render_") + shot.name + ".png");
        EXPECT_GT(image.grey(256, 224) + image.at(256, 224)[1], 0) << shot.name;
        EXPECT_EQ(image.at(2, 2), (Rgba{0, 0, 0, 0})) << shot.name;
    }
}
