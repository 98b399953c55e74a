// A volume cut into slabs of their own textures (what a volume past the driver's textures gets)
// against the same volume in one texture: every method, lit and clipped, with and without
// empty-space skipping and in the cheaper frames of a drag, gives the same picture. Small slabs
// are forced on volumes that also fit in one texture.
#include "tests/gl/render_fixture.h"

#include "core/interactive_frames.h"

using namespace render_test;

namespace {

struct Setting {
    const char* name;
    float clipXPlus, clipZMinus;
    int skipEmptySpace;
    bool dragging;
};

const Setting settings[] = {
    {"whole", 0.0f, 0.0f, 1, false},
    {"clipped", 0.3f, 0.35f, 1, false},
    {"without skipping", 0.0f, 0.0f, 0, false},
    {"dragged, clipped", 0.1f, 0.2f, 1, true},
};

// A slab's texture coordinates are the volume's, moved and scaled: where their last bit meets
// the rounding of the picture, a lone channel lands two levels apart. The sharpening of the
// post-processing doubles a level too, so a brightly lit sharpened picture has a few more.
int channelsOverOneLevel(const Image& a, const Image& b)
{
    int count = 0;
    for (size_t c = 0; c < a.rgba.size() && c < b.rgba.size(); ++c)
        count += std::abs(int(a.rgba[c]) - int(b.rgba[c])) > 1;
    return count;
}

class RenderSlabs : public RenderFixture {
protected:
    void TearDown() override
    {
        if (textureKnobs.forcedSlabVoxels != 0) {
            textureKnobs.forcedSlabVoxels = 0;
            uploadIntensityTexture();
        }
        setUniformInt(uniform::gradientsFromDensity, 0);
        setUniformInt(uniform::skipEmptySpace, 1);
        interactiveFrames.setDragging(DragSource::ViewControl, false);
        RenderFixture::TearDown();
    }

    void apply(const Setting& setting)
    {
        renderState.clipXPlus = setting.clipXPlus;
        renderState.clipZMinus = setting.clipZMinus;
        rayCaster->entryExitDirty = true;
        setUniformInt(uniform::skipEmptySpace, setting.skipEmptySpace);
        interactiveFrames.setDragging(DragSource::ViewControl, setting.dragging);
    }

    // Every scene of every setting; the slab layout is whatever the volume was uploaded with.
    std::vector<Image> pictures()
    {
        std::vector<Image> images;
        for (const Setting& setting : settings) {
            apply(setting);
            for (const PictureSetting& scene : everyMethod())
                images.push_back(renderScene(scene));
        }
        apply(settings[0]);
        return images;
    }

    // The current volume in one texture, then in slabs of slabVoxels voxels across its longest
    // axis: the pictures within a level. Both light with gradients from the densities, which is
    // what slabs get.
    void expectSameInSlabs(int slabVoxels, int expectedAxis)
    {
        setUniformInt(uniform::gradientsFromDensity, 1);
        const std::vector<Image> whole = pictures();
        textureKnobs.forcedSlabVoxels = slabVoxels;
        uploadIntensityTexture();
        ASSERT_GT(volumeTextures.slabLayout.count, 1);
        EXPECT_EQ(volumeTextures.slabLayout.axis, expectedAxis);
        const std::vector<Image> slabbed = pictures();
        size_t i = 0;
        for (const Setting& setting : settings)
            for (const PictureSetting& scene : everyMethod()) {
                EXPECT_LE(largestDifference(whole[i].rgba, slabbed[i].rgba), 2)
                    << setting.name << ", " << scene.name;
                EXPECT_LE(channelsOverOneLevel(whole[i], slabbed[i]), scene.postprocessing ? 12 : 2)
                    << setting.name << ", " << scene.name;
                ++i;
            }
        textureKnobs.forcedSlabVoxels = 0;
        uploadIntensityTexture();   // one texture again, and the programs for it
    }
};

}   // namespace

TEST_F(RenderSlabs, TheDemoHeadInSlabsAcrossYLooksAsInOneTexture)
{
    showDemoHead();
    expectSameInSlabs(24, 1);   // its 96 voxels in the four slabs the viewer takes at most
}

TEST_F(RenderSlabs, ABallInSlabsAcrossXAndAcrossYLooksAsInOneTexture)
{
    setTransferFunction(demoTransfer);
    uploadVolume(60, 40, 36, solidBall(0.3f, 0.7f, 60));
    expectSameInSlabs(15, 0);
    uploadVolume(30, 50, 36, coneBall(0.45f));
    expectSameInSlabs(13, 1);
}
