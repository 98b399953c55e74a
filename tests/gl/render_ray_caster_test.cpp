#include "tests/gl/render_fixture.h"

#include "render/render_geometry.h"

using namespace render_test;

namespace {

class RenderRayCaster : public RenderFixture {
protected:
    // A ball whose density falls off from its centre, seen as an opaque shell of this colour
    // where the density passes 0.45 and as the iso surface at 0.5.
    void showShellBall(uint8_t red, uint8_t green, uint8_t blue)
    {
        uploadVolume(64, 64, 64, coneBall(0.4f));
        setTransferFunction([=](float v) {
            float alpha = std::min(1.0f, std::max(0.0f, (v - 0.45f) * 10.0f));
            return Rgba{red, green, blue, uint8_t(alpha * 255)};
        });
        setUniformFloat("isoValue", 0.5f);
    }
};

constexpr int centre = RenderFixture::viewSize / 2;

struct Coverage {
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1, pixels = 0;
};

Coverage coverageOf(const Image& image)
{
    Coverage c;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y)[3] != 0) {
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
                c.bottom = std::min(c.bottom, y);
                c.top = std::max(c.top, y);
                ++c.pixels;
            }
    return c;
}

int maxGrey(const Image& image)
{
    int m = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            m = std::max(m, image.grey(x, y));
    return m;
}

void expectRgbNear(const Rgba& pixel, float r, float g, float b, int tolerance)
{
    EXPECT_NEAR(pixel[0], r * 255, tolerance);
    EXPECT_NEAR(pixel[1], g * 255, tolerance);
    EXPECT_NEAR(pixel[2], b * 255, tolerance);
    EXPECT_EQ(pixel[3], 255);
}

}   // namespace

// The centre ray runs along the view diagonal (-1, -1, -1) through the origin, so where it
// enters and leaves the clipped box is known in closed form.
TEST_F(RenderRayCaster, EntryAndExitImagesHoldTheClippedBoxSurface)
{
    struct Case {
        const char* name;
        int counts[3];
        float minusX, plusX;
        float entry[3], exit[3];
    } cases[] = {
        {"256x256x128", {256, 256, 128}, 0, 0, {0.75f, 0.75f, 1.0f}, {0.25f, 0.25f, 0.0f}},
        {"cube", {64, 64, 64}, 0, 0, {1, 1, 1}, {0, 0, 0}},
        {"clip 0.25/0.25", {64, 64, 64}, 0.25f, 0.25f, {0.75f, 0.75f, 0.75f}, {0.25f, 0.25f, 0.25f}},
        {"clip minus 0.5", {64, 64, 64}, 0.5f, 0, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
    };
    uploadVolume(8, 8, 8, [](float, float, float) { return 0.0f; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(c.counts, c.counts + 3, rayCaster->grid.counts);
        renderState.clipXMinus = c.minusX;
        renderState.clipXPlus = c.plusX;
        rayCaster->entryExitDirty = true;
        renderFrame();
        Image entry = readRectangleTexture(rayCaster->entryTexture);
        Image exit = readRectangleTexture(rayCaster->exitTexture);
        ASSERT_EQ(entry.width, viewSize);
        ASSERT_EQ(entry.height, viewSize);
        expectRgbNear(entry.at(centre, centre), c.entry[0], c.entry[1], c.entry[2], 3);
        expectRgbNear(exit.at(centre, centre), c.exit[0], c.exit[1], c.exit[2], 3);
        EXPECT_EQ(entry.at(0, 0), (Rgba{0, 0, 0, 0}));
        EXPECT_EQ(exit.at(0, 0), (Rgba{0, 0, 0, 0}));

        // The covered area is the projection of the clipped box's eight corners.
        VolumeBox box = rayCaster->volumeBox();
        int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
        for (int corner = 0; corner < 8; ++corner) {
            float p[3];
            for (int axis = 0; axis < 3; ++axis)
                p[axis] = box.centre[axis] + ((corner >> axis) & 1 ? box.half[axis] : -box.half[axis]);
            int px, py;
            project(p[0], p[1], p[2], px, py);
            left = std::min(left, px);
            right = std::max(right, px);
            bottom = std::min(bottom, py);
            top = std::max(top, py);
        }
        left = std::max(left, 0), bottom = std::max(bottom, 0);
        right = std::min(right, viewSize - 1), top = std::min(top, viewSize - 1);
        Coverage entryArea = coverageOf(entry);
        Coverage exitArea = coverageOf(exit);
        EXPECT_NEAR(entryArea.left, left, 1);
        EXPECT_NEAR(entryArea.right, right, 1);
        EXPECT_NEAR(entryArea.bottom, bottom, 1);
        EXPECT_NEAR(entryArea.top, top, 1);
        EXPECT_NEAR(exitArea.pixels, entryArea.pixels, entryArea.pixels / 100);
    }
}

TEST_F(RenderRayCaster, MipOfABallIsBrightestAtItsCentreAndBlackOutsideTheBox)
{
    uploadVolume(64, 64, 64, coneBall(0.4f));
    Image image = renderFrame();
    saveImage(image, "/tmp/render_test_mip_ball.png");
    int middle = image.grey(centre, centre);
    EXPECT_GE(middle, 245);
    EXPECT_EQ(middle, maxGrey(image));
    int previous = middle;
    for (int offset : {10, 20, 30, 40}) {
        int value = image.grey(centre + offset, centre);
        EXPECT_LT(value, previous) << "offset " << offset;
        previous = value;
    }
    EXPECT_EQ(image.at(2, 2), (Rgba{0, 0, 0, 0}));   // outside the box
    EXPECT_EQ(image.grey(centre + 80, centre), 0);   // in the box, outside the ball
}

// A lit sphere, as the iso surface of first hit and as an opaque shell of lit compositing:
// the half towards the light is the bright one, and it follows the light.
TEST_F(RenderRayCaster, LitSphereIsBrightOnTheSideFacingTheLight)
{
    showShellBall(255, 255, 255);
    // The screen's right is (1, 0, -1) in the unturned scene seen from (20, 20, 20).
    const float right[3] = {0.7071f, 0.0f, -0.7071f};
    struct Case {
        const char* name;
        int rendermode, lighting;
    } cases[] = {{"first hit", 3, 0}, {"lit compositing", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMethod(c.rendermode);
        setUniformInt("lighting", c.lighting);
        for (int side : {+1, -1}) {
            // The light travels from that side of the screen towards the scene.
            setLightTravel(-side * right[0], -side * right[1], -side * right[2]);
            Image image = renderFrame();
            if (side > 0)
                saveImage(image,
                    std::string("/tmp/render_test_lit_") + (c.rendermode == 3 ? "firsthit" : "compositing") +
                        ".png");
            int lit = image.grey(centre + side * 18, centre);
            int shadowed = image.grey(centre - side * 18, centre);
            EXPECT_GT(lit, shadowed + 60) << "light from side " << side;
            EXPECT_GT(shadowed, 0);                           // ambient light keeps the far side visible
            EXPECT_EQ(image.at(centre + 60, centre)[0], 0);   // the box around the sphere stays empty
        }
    }
}

// The light is given for the unturned scene and turns with the camera: seen from the eye it
// keeps its place, so a sphere turned to any side is lit from the same side of the screen. And
// a surface facing the light keeps its unlit colour: the first light (from the eye) makes the
// sphere's middle as bright lit as unlit.
TEST_F(RenderRayCaster, TheLightKeepsItsPlaceSeenFromTheEye)
{
    showShellBall(255, 100, 100);
    setMethod(0);
    Image unlit = renderFrame();
    setUniformInt("lighting", 1);
    Image facing = renderFrame();   // the fixture's light travels along (-1, -1, -1): from the eye
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GE(facing.at(centre, centre)[channel], unlit.at(centre, centre)[channel] - 2) << channel;

    // From the screen's right, (1, 0, -1) in the unturned scene seen from (20, 20, 20).
    setUniformFloat(uniform::lightDirWorldX, -0.7071f);
    setUniformFloat(uniform::lightDirWorldY, 0.0f);
    setUniformFloat(uniform::lightDirWorldZ, 0.7071f);
    const float c = 0.7071f;
    const float turns[][16] = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},    // 90 degrees about y
        {1, 0, 0, 0, 0, c, c, 0, 0, -c, c, 0, 0, 0, 0, 1},    // 45 degrees about x
    };
    for (const float* turn : turns) {
        std::copy(turn, turn + 16, rotation);
        rayCaster->entryExitDirty = true;
        Image image = renderFrame();
        SCOPED_TRACE(turn[0]);
        EXPECT_GT(image.grey(centre + 18, centre), image.grey(centre - 18, centre) + 60);
    }
}

// Largest second difference of the grey values along the row and the column through the
// centre, within radius pixels: smooth shading changes gently from pixel to pixel, terraces
// and quantised normals jump.
static int roughnessNearCentre(const Image& image, int radius)
{
    int worst = 0;
    for (int d = -radius + 1; d < radius; ++d) {
        int row = image.grey(centre + d - 1, centre) - 2 * image.grey(centre + d, centre) +
            image.grey(centre + d + 1, centre);
        int column = image.grey(centre, centre + d - 1) - 2 * image.grey(centre, centre + d) +
            image.grey(centre, centre + d + 1);
        worst = std::max(worst, std::max(std::abs(row), std::abs(column)));
    }
    return worst;
}

// A gentle slope (0.04 of the density range per voxel) is what 8-bit gradients quantise into
// visible rings: its lit sphere must shade smoothly.
TEST_F(RenderRayCaster, GentleSlopesShadeWithoutTerraces)
{
    showShellBall(255, 255, 255);
    // Dim light from the front right: the shading runs through the grey values, unclipped.
    light->setDiffuse(0.6f, 0.6f, 0.6f);
    light->setSpecular(0.3f, 0.3f, 0.3f);
    setLightTravel(-0.8862f, -0.4619f, -0.0376f);
    for (int lighting : {0, 1}) {
        setMethod(lighting == 1 ? 0 : 3);
        setUniformInt("lighting", lighting);
        Image image = renderFrame();
        EXPECT_GT(image.grey(centre, centre), 60) << "lighting " << lighting;
        // 2 and 4 here; 8-bit textures give 31 and 16.
        EXPECT_LE(roughnessNearCentre(image, 20), 6) << "lighting " << lighting;
    }
}

TEST_F(RenderRayCaster, XRayGrowsWithTheThicknessCrossed)
{
    uploadVolume(64, 64, 64, solidBall(0.4f, 0.5f, 64));
    setMethod(1);
    Image image = renderFrame();
    saveImage(image, "/tmp/render_test_xray_ball.png");
    int previous = 256;
    for (int offset : {0, 15, 25, 32}) {
        int value = image.grey(centre + offset, centre);
        EXPECT_LT(value, previous) << "offset " << offset;
        EXPECT_GT(value, 0) << "offset " << offset;
        previous = value;
    }
    EXPECT_EQ(image.grey(centre + 70, centre), 0);
}

// The opacity correction and the X-ray integral make the picture independent of the step.
TEST_F(RenderRayCaster, StepSizeDoesNotChangeHowDenseTheVolumeLooks)
{
    uploadVolume(48, 48, 48, solidBall(0.4f, 0.5f, 48));
    setTransferFunction([](float v) { return Rgba{255, 255, 255, uint8_t(v > 0.25f ? 8 : 0)}; });
    for (int rendermode : {0, 1}) {
        setMethod(rendermode);
        std::vector<int> values;
        for (float dz : {0.0025f, 0.005f, 0.01f}) {
            setUniformFloat("dz", dz);
            values.push_back(renderFrame().grey(centre, centre));
        }
        setUniformInt("stepmode", 0);
        values.push_back(renderFrame().grey(centre, centre));
        setUniformInt("stepmode", 1);
        EXPECT_GT(values[1], 40) << "rendermode " << rendermode;
        for (int value : values)
            EXPECT_NEAR(value, values[1], 6) << "rendermode " << rendermode;
    }
}

// A wall one voxel thick (about three steps) in transparent space must be found by every ray
// that crosses it, with or without light.
TEST_F(RenderRayCaster, CompositingFindsAThinWallEverywhere)
{
    uploadVolume(
        64, 64, 64, [](float u, float, float) { return std::max(0.0f, 1.0f - std::abs(u - 0.5f) * 64.0f); });
    setTransferFunction([](float v) { return Rgba{255, 255, 255, uint8_t(v > 0.5f ? 128 : 0)}; });
    setMethod(0);
    for (int lighting : {0, 1}) {
        setUniformInt("lighting", lighting);
        Image image = renderFrame();
        int darkest = 255, brightest = 0;
        for (int y = centre - 15; y <= centre + 15; ++y)
            for (int x = centre - 3; x <= centre + 3; ++x) {
                darkest = std::min(darkest, image.grey(x, y));
                brightest = std::max(brightest, image.grey(x, y));
            }
        EXPECT_GT(brightest, 60) << "lighting " << lighting;
        EXPECT_GT(darkest, brightest / 2) << "lighting " << lighting;
    }
}

TEST_F(RenderRayCaster, CompositingThroughAnEmptyTransferFunctionIsBlack)
{
    uploadVolume(32, 32, 32, coneBall(0.45f));
    setMethod(0);
    setTransferFunction([](float) { return Rgba{255, 255, 255, 0}; });
    for (int lighting : {0, 1}) {
        setUniformInt("lighting", lighting);
        EXPECT_EQ(maxGrey(renderFrame()), 0) << "lighting " << lighting;
    }
    setTransferFunction([](float v) { return Rgba{255, 255, 255, uint8_t(v * 255)}; });
    EXPECT_GT(renderFrame().grey(centre, centre), 100);
}

// MIP of a ramp along x shows the highest x each ray reaches: the minus clip takes the high
// values away, the plus clip the low ones.
TEST_F(RenderRayCaster, ClippingCutsThePicture)
{
    uploadVolume(64, 16, 16, [](float u, float, float) { return u; });
    Image whole = renderFrame();
    EXPECT_GE(maxGrey(whole), 250);

    renderState.clipXMinus = 0.5f;
    rayCaster->entryExitDirty = true;
    Image lowHalf = renderFrame();
    EXPECT_LE(maxGrey(lowHalf), 132);
    EXPECT_GE(maxGrey(lowHalf), 120);

    renderState.clipXMinus = 0.0f;
    renderState.clipXPlus = 0.5f;
    rayCaster->entryExitDirty = true;
    Image highHalf = renderFrame();
    int covered = 0;
    for (int y = 0; y < viewSize; ++y)
        for (int x = 0; x < viewSize; ++x) {
            int value = highHalf.grey(x, y);
            if (value != 0) {
                ++covered;
                EXPECT_GE(value, 124) << x << "," << y;
            }
        }
    EXPECT_GT(covered, 500);
}

TEST_F(RenderRayCaster, OnlyViewChangesRebuildTheEntryAndExitImages)
{
    uploadVolume(32, 32, 32, coneBall(0.45f));
    renderFrame();
    ASSERT_FALSE(rayCaster->entryExitDirty);
    const GLuint entryName = rayCaster->entryTexture;
    const GLuint exitName = rayCaster->exitTexture;
    ASSERT_NE(entryName, 0u);

    // Mark the entry image: any rebuild would overwrite the mark.
    const std::vector<uint8_t> mark(4 * 4 * 4, 77);
    auto markEntry = [&] {
        glActiveTextureARB(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, rayCaster->entryTexture);
        glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, mark.data());
    };
    auto marked = [&] {
        return readRectangleTexture(rayCaster->entryTexture).at(1, 1) == Rgba{77, 77, 77, 77};
    };
    markEntry();
    for (int rendermode : {0, 1, 3}) {
        setMethod(rendermode);
        setUniformFloat("isoValue", 0.3f);
        setUniformInt("lighting", 1);
        renderFrame();
        EXPECT_FALSE(rayCaster->entryExitDirty);
        EXPECT_EQ(rayCaster->entryTexture, entryName);
        EXPECT_EQ(rayCaster->exitTexture, exitName);
        EXPECT_TRUE(marked()) << "rebuilt for rendermode " << rendermode;
    }

    // Turning the camera (the panel sets the flag) redraws them from the new view.
    Image before = readRectangleTexture(rayCaster->exitTexture);
    rotation[0] = 0, rotation[2] = -1, rotation[8] = 1, rotation[10] = 0;   // 90 degrees about y
    rayCaster->entryExitDirty = true;
    renderFrame();
    EXPECT_FALSE(rayCaster->entryExitDirty);
    EXPECT_FALSE(marked());
    EXPECT_NE(readRectangleTexture(rayCaster->exitTexture).at(centre, centre), before.at(centre, centre));

    // A resize gives images of the new size, flag or not.
    markEntry();
    setViewport(20, 10, 200, 160);
    renderFrame();
    Image resized = readRectangleTexture(rayCaster->entryTexture);
    EXPECT_EQ(resized.width, 220);
    EXPECT_EQ(resized.height, 170);
    EXPECT_FALSE(marked());
}

TEST_F(RenderRayCaster, PostprocessingSharpensWithoutChangingFlatAreas)
{
    uploadVolume(64, 64, 64, solidBall(0.3f, 0.8f, 64));
    setMethod(2);
    Image plain = renderFrame();
    renderState.postprocessing = 1;
    Image sharpened = renderFrame();
    const GLuint target = rayCaster->postprocessingTexture;
    Image again = renderFrame();
    saveImage(sharpened, "/tmp/render_test_postprocessing.png");

    EXPECT_EQ(rayCaster->postprocessingTexture, target);   // kept across frames
    EXPECT_EQ(readRectangleTexture(target).width, viewSize);
    EXPECT_EQ(again.rgba, sharpened.rgba);   // and the frames are identical
    EXPECT_NEAR(sharpened.grey(centre, centre), plain.grey(centre, centre), 3);
    EXPECT_EQ(sharpened.at(2, 2), (Rgba{0, 0, 0, 0}));
    // Across the ball's rim the step gets steeper: overshoot inside, undershoot outside.
    int steepestPlain = 0, steepestSharpened = 0;
    for (int x = centre; x < centre + 60; ++x) {
        steepestPlain = std::max(steepestPlain, plain.grey(x, centre) - plain.grey(x + 1, centre));
        steepestSharpened =
            std::max(steepestSharpened, sharpened.grey(x, centre) - sharpened.grey(x + 1, centre));
    }
    EXPECT_GT(steepestSharpened, steepestPlain);
}

TEST_F(RenderRayCaster, FramesAreIdenticalFromFrameToFrame)
{
    uploadVolume(32, 32, 32, coneBall(0.45f));
    for (int rendermode : {0, 1, 2, 3}) {
        setMethod(rendermode);
        setUniformFloat("isoValue", 0.4f);
        Image first = renderFrame();
        EXPECT_EQ(renderFrame().rgba, first.rgba) << "rendermode " << rendermode;
    }
}
