// Rays of a volume that keeps a half level (a volume past the gradient texture's size, here
// forced on small ones) read it at steps of several voxels: skipping still passes over only what
// cannot change the picture, slabs still look as one texture, the picture is the volume's,
// softer, and the slice view keeps reading the voxels themselves.
#include "tests/gl/render_fixture.h"

#include "textures/coarse_gradient_texture.h"

using namespace render_test;

namespace {

class RenderHalfLevel : public RenderFixture {
protected:
    void TearDown() override
    {
        textureKnobs.forcedSampleLevel = -1;
        textureKnobs.forcedSlabVoxels = 0;
        uploadIntensityTexture();   // one texture without a half level again
        volumeTextures.coarseGradients = false;
        setUniformInt(uniform::gradientsFromDensity, 0);
        setUniformInt(uniform::skipEmptySpace, 1);
        RenderFixture::TearDown();
    }

    // The current volume uploaded as the load does, with a half level (and in slabs of
    // slabVoxels where not 0), its gradients from the densities and the coarse ones, read at
    // level; the demo transfer function classifies its bricks.
    void uploadWithHalfLevel(int level, int slabVoxels = 0)
    {
        textureKnobs.forcedSampleLevel = level;
        textureKnobs.forcedSlabVoxels = slabVoxels;
        uploadIntensityTexture();
        uploadGradientTexture();
        setTransferFunction(demoTransfer);
        ASSERT_EQ(volumeTextures.prefilteredLevels, 1);
        ASSERT_TRUE(brickGrid.halfLevel);
        ASSERT_TRUE(volumeTextures.coarseGradients);
    }

    std::vector<Image> everyMethodsPicture()
    {
        std::vector<Image> images;
        for (const PictureSetting& scene : everyMethod())
            images.push_back(renderScene(scene));
        return images;
    }
};

// Pixels whose largest channel difference passes a quarter of the range.
int farApart(const Image& a, const Image& b)
{
    int count = 0;
    for (size_t p = 0; p < a.rgba.size(); p += 4) {
        int largest = 0;
        for (int c = 0; c < 4; ++c)
            largest = std::max(largest, std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c])));
        count += largest > 64;
    }
    return count;
}

}   // namespace

// A ball with a sharp edge against empty space, the demo head clipped: the half level reaches
// further than the voxels' bricks, so only its own grown ranges keep every method's picture.
TEST_F(RenderHalfLevel, SkippingChangesNoPictureAtTheHalfLevel)
{
    setTransferFunction(demoTransfer);
    uploadVolume(64, 56, 48, solidBall(0.3f, 0.7f, 64));
    uploadWithHalfLevel(1);
    for (int clipped = 0; clipped < 2; ++clipped) {
        renderState.clipXPlus = clipped ? 0.3f : 0.0f;
        rayCaster->entryExitDirty = true;
        for (const PictureSetting& scene : everyMethod()) {
            setUniformInt(uniform::skipEmptySpace, 1);
            const Image skipping = renderScene(scene);
            setUniformInt(uniform::skipEmptySpace, 0);
            const Image marching = renderScene(scene);
            EXPECT_LE(largestDifference(skipping.rgba, marching.rgba), 1) << scene.name << " clipped " << clipped;
        }
    }
    renderState.clipXPlus = 0.0f;
    rayCaster->entryExitDirty = true;
}

TEST_F(RenderHalfLevel, TheHalfLevelShowsTheSameHeadSofter)
{
    showDemoHead();
    uploadWithHalfLevel(1);
    const std::vector<Image> half = everyMethodsPicture();
    textureKnobs.forcedSampleLevel = 0;
    const std::vector<Image> voxels = everyMethodsPicture();
    const int pixels = viewSize * viewSize;
    for (size_t i = 0; i < voxels.size(); ++i) {
        SCOPED_TRACE(everyMethod()[i].name);
        // The adaptive step follows the voxels themselves; first hit finds its surface on them.
        if (everyMethod()[i].stepmode == 0 || everyMethod()[i].rendermode == 3)
            EXPECT_EQ(voxels[i].rgba, half[i].rgba);
        else
            EXPECT_NE(voxels[i].rgba, half[i].rgba);   // the level is read
        EXPECT_LT(farApart(voxels[i], half[i]), pixels / 50);   // and it is the same head
    }
}

double meanDifference(const Image& a, const Image& b)
{
    double sum = 0;
    for (size_t c = 0; c < a.rgba.size() && c < b.rgba.size(); ++c)
        sum += std::abs(int(a.rgba[c]) - int(b.rgba[c]));
    return sum / double(std::max<size_t>(1, a.rgba.size()));
}

// The coarse gradients light the half level as the gradients worked out from it would: the head
// alike, and a gentle slope beside a sharp edge (lit in part: its gradient lies in the fade
// between unlit and lit) nearly so, where their scale decides how much light it takes.
TEST_F(RenderHalfLevel, CoarseGradientsLightLikeTheHalfLevelsOwn)
{
    const PictureSetting lit = {"compositing lit", 0, 1, 1, 0, 0};
    const auto expectAlike = [&](double largestMean) {
        uploadWithHalfLevel(1);
        const Image coarse = renderScene(lit);
        volumeTextures.coarseGradients = false;   // the half level's gradients from its densities
        const Image own = renderScene(lit);
        EXPECT_NE(coarse.rgba, own.rgba);   // the coarse ones are read
        EXPECT_LT(meanDifference(coarse, own), largestMean);
    };
    showDemoHead();
    expectAlike(1.0);
    setTransferFunction([](float v) { return Rgba{200, 200, 200, uint8_t(v > 0.25f ? 40 : 0)}; });
    uploadVolume(64, 64, 64, [](float u, float, float w) { return w > 0.85f ? 0.9f : 0.3f + 0.6f * u; });
    expectAlike(5.0);   // 3.5: the edge's gradient reaches further at the coarse level; 6.7 scaled wrong by 4
}

TEST_F(RenderHalfLevel, SlabsAtTheHalfLevelLookAsOneTexture)
{
    showDemoHead();
    uploadWithHalfLevel(1);
    const std::vector<Image> whole = everyMethodsPicture();
    uploadWithHalfLevel(1, 24);
    ASSERT_EQ(volumeTextures.slabLayout.count, 4);
    const std::vector<Image> slabbed = everyMethodsPicture();
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_LE(largestDifference(whole[i].rgba, slabbed[i].rgba), 2) << everyMethod()[i].name;
}

TEST_F(RenderHalfLevel, TheSliceViewReadsTheVoxelsAfterAFrameAtTheHalfLevel)
{
    uploadVolume(40, 34, 28, [](float u, float v, float w) {
        return 0.5f + 0.5f * std::sin(40.0f * u) * std::cos(31.0f * v + 7.0f * w);   // detail per voxel
    });
    renderState.sliceDirection = 2;
    renderState.slicePosition = 0.4f;
    uploadIntensityTexture();
    setUniformInt(uniform::modi, 0);
    const Image voxels = drawSliceFrame();
    uploadWithHalfLevel(1);
    setUniformInt(uniform::modi, 1);
    renderScene(everyMethod()[0]);
    setUniformInt(uniform::modi, 0);
    EXPECT_EQ(drawSliceFrame().rgba, voxels.rgba);
    setUniformInt(uniform::modi, 1);
}
