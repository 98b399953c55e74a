#include "tests/gl/render_fixture.h"

using namespace render_test;

namespace {

using RenderScreenshots = RenderFixture;

}   // namespace

// Pictures of every method on the demo head, for a person to look at (/tmp/render_*.png).
TEST_F(RenderScreenshots, EachMethodOfTheDemoVolume)
{
    uploadDemoHead(128, 128, 96);
    setTransferFunction(demoTransfer);
    setViewport(0, 0, 512, 448);
    turnFaceToEye();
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
        renderState.postprocessing = shot.postprocessing;
        rayCaster->entryExitDirty = true;
        Image image = renderFrame();
        saveImage(image, std::string("/tmp/render_") + shot.name + ".png");
        EXPECT_GT(image.grey(256, 224) + image.at(256, 224)[1], 0) << shot.name;
        EXPECT_EQ(image.at(2, 2), (Rgba{0, 0, 0, 0})) << shot.name;
    }
}
