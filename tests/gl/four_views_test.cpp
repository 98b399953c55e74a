// The four-view layout: each quadrant shows what its view shows when it is the only view drawn
// (no uniform or GL state of one view reaches another), and the three slices cut the volume
// through its centre.
#include "scene/four_views.h"
#include "tests/gl/render_fixture.h"

using namespace render_test;

namespace {

constexpr int side = RenderFixture::viewSize;
constexpr int half = side / 2;
const RenderArea wholeArea{0, 0, side, side};

// The area's pixels as they are in the window now.
Image readArea(const RenderArea& area)
{
    Image image;
    image.width = area.width;
    image.height = area.height;
    image.rgba.resize(size_t(area.width) * area.height * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

void clearWindow()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The number of pixels brighter than black.
int litPixels(const Image& image)
{
    int lit = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        lit += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] > 0 ? 1 : 0;
    return lit;
}

class FourViewsTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        showDemoHead();
        stillFrames.enabled = true;
        renderState.rendermode = RenderMode::compositing;
    }

    Scene scene{renderState, *renderContext};

    // All four drawn frame by frame, as the window redraws them, until the 3D view converged.
    std::array<Image, quadrantCount> drawFourConverged(FourViews& views)
    {
        for (int frame = 0; frame == 0 || views.accumulating(); ++frame) {
            EXPECT_LT(frame, 3 * stillFrameCap);
            clearWindow();
            views.draw();
        }
        std::array<Image, quadrantCount> images;
        for (int q = 0; q < quadrantCount; ++q)
            images[q] = readArea(views.area(static_cast<Quadrant>(q)));
        return images;
    }

    // The quadrant's view made and drawn alone, in the quadrant's place.
    Image drawnAlone(Quadrant quadrant)
    {
        const RenderArea area = quadrantAreas(wholeArea)[static_cast<int>(quadrant)];
        View view(scene, area);
        if (quadrant == Quadrant::volume) {
            view.follow(renderState, Modi::volume);
        } else {
            view.operations().setModi(Modi::slicing);
            view.operations().chooseSliceDirection(sliceDirectionOf(quadrant));
            view.operations().chooseSlice(centreSliceNumber(view.operations().sliceCount()));
        }
        for (int frame = 0; frame == 0 || view.accumulating(); ++frame) {
            clearWindow();
            view.draw();
        }
        return readArea(area);
    }
};

}   // namespace

TEST(FourViewsLayout, QuadrantsTileTheAreaAndFindTheirPixels)
{
    const std::array<RenderArea, quadrantCount> areas = quadrantAreas(RenderArea{320, 0, 705, 501});
    const RenderArea& topLeft = areas[0];
    const RenderArea& bottomRight = areas[3];
    EXPECT_EQ(topLeft.x, 320);
    EXPECT_EQ(topLeft.width + bottomRight.width, 705);
    EXPECT_EQ(topLeft.height + bottomRight.height, 501);
    EXPECT_EQ(topLeft.y, bottomRight.height);
    const struct {
        int x, y;
        bool inside;
        Quadrant quadrant;
    } cases[] = {{320, 500, true, Quadrant::axial}, {1024, 500, true, Quadrant::coronal},
        {320, 0, true, Quadrant::sagittal}, {1024, 0, true, Quadrant::volume}, {319, 0, false, Quadrant::axial},
        {1025, 250, false, Quadrant::axial}, {700, 501, false, Quadrant::axial}};
    for (const auto& c : cases) {
        Quadrant found = Quadrant::axial;
        EXPECT_EQ(quadrantAt(areas, c.x, c.y, found), c.inside) << c.x << ", " << c.y;
        if (c.inside) {
            EXPECT_EQ(found, c.quadrant) << c.x << ", " << c.y;
        }
    }
    EXPECT_EQ(centreSliceNumber(30), 16);
    EXPECT_EQ(centreSliceNumber(1), 1);
    EXPECT_EQ(centreSliceNumber(0), 1);
}

TEST_F(FourViewsTest, EachQuadrantShowsWhatItsViewShowsAlone)
{
    FourViews views(scene, wholeArea);
    const std::array<Image, quadrantCount> together = drawFourConverged(views);
    const char* names[] = {"axial", "coronal", "sagittal", "volume"};
    for (int q = 0; q < quadrantCount; ++q) {
        const Quadrant quadrant = static_cast<Quadrant>(q);
        EXPECT_GT(litPixels(together[q]), half * half / 10) << names[q] << " shows the head";
        EXPECT_EQ(largestDifference(together[q].rgba, drawnAlone(quadrant).rgba), 0) << names[q];
        saveImage(together[q], std::string("/tmp/four_views_") + names[q] + ".png");
    }
    EXPECT_NE(together[0].rgba, together[1].rgba);
    EXPECT_NE(together[1].rgba, together[2].rgba);
    // Through the centre: the demo head's 96 x 96 x 72 voxels.
    EXPECT_EQ(views.view(Quadrant::axial).settings().sliceNumber, 37);
    EXPECT_EQ(views.view(Quadrant::coronal).settings().sliceNumber, 49);
    EXPECT_EQ(views.view(Quadrant::sagittal).settings().sliceNumber, 49);
}

TEST_F(FourViewsTest, TheVolumeViewFollowsTheScenesMethod)
{
    FourViews views(scene, wholeArea);
    const Image compositing = drawFourConverged(views)[3];
    scene.setMethod(RenderMode::mip);
    views.restartStillFrames();
    const std::array<Image, quadrantCount> mip = drawFourConverged(views);
    EXPECT_GT(largestDifference(mip[3].rgba, compositing.rgba), 32);
    EXPECT_EQ(largestDifference(mip[3].rgba, drawnAlone(Quadrant::volume).rgba), 0);
}

// A volume in slabs shows its slices from pairs of full-resolution slices, one pair across each
// axis: the three slices drawn together are those of the volume in one texture, also when each
// moves on.
TEST_F(FourViewsTest, SlicesOfAVolumeInSlabsAreThoseOfItInOneTexture)
{
    FourViews views(scene, wholeArea);
    std::vector<std::array<Image, quadrantCount>> whole, slabbed;
    const int voxel[3] = {30, 60, 20};
    const auto drawBoth = [&](std::vector<std::array<Image, quadrantCount>>& into) {
        into.push_back(drawFourConverged(views));
        views.passThrough(Quadrant::volume, voxel);
        into.push_back(drawFourConverged(views));
        views.passThrough(Quadrant::volume, std::array<int, 3>{48, 48, 36}.data());
    };
    drawBoth(whole);
    textureKnobs.forcedSlabVoxels = 24;
    uploadIntensityTexture();
    ASSERT_GT(volumeTextures.slabLayout.count, 1);
    drawBoth(slabbed);
    textureKnobs.forcedSlabVoxels = 0;
    uploadIntensityTexture();
    for (size_t shot = 0; shot < whole.size(); ++shot)
        for (Quadrant quadrant : sliceQuadrants)
            EXPECT_LE(largestDifference(whole[shot][int(quadrant)].rgba, slabbed[shot][int(quadrant)].rgba), 1)
                << "shot " << shot << ", quadrant " << int(quadrant);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(volumeTextures.slicePairs[axis].axis, -1) << "a new upload starts the pairs again";
}
