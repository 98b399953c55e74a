#include "tests/gl/render_fixture.h"

#include "render/slice_view.h"
#include "volume/texture_budget.h"

using namespace render_test;

namespace {

class RenderSliceView : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        setUniformInt("modi", 0);
    }

    void showSlice(int direction, float position)
    {
        renderState.sliceDirection = direction;
        renderState.slicePosition = position;
    }
};

// Pixels per unit of the orthographic view.
constexpr float pixelsPerUnit = RenderFixture::viewSize / 1.4f;

int litWidth(const Image& image, int row)
{
    int count = 0;
    for (int x = 0; x < image.width; ++x)
        count += image.at(x, row)[3] != 0;
    return count;
}

int litHeight(const Image& image, int column)
{
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        count += image.at(column, y)[3] != 0;
    return count;
}

}   // namespace

TEST_F(RenderSliceView, QuadKeepsTheSliceAspect)
{
    struct Case {
        int direction, x, y, z;
        float width, height;
    } cases[] = {
        {1, 32, 32, 16, 1.0f, 0.5f},                               // 256 x 256 x 128 in y: a = 2
        {0, 16, 8, 32, 0.25f, 1.0f},                               // 128 x 64 x 256 in x: a = 0.25
        {2, 16, 16, 16, 1.0f, 1.0f}, {7, 32, 16, 8, 1.0f, 0.5f},   // drawn as z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        uploadVolume(c.x, c.y, c.z, [](float, float, float) { return 1.0f; });
        showSlice(c.direction, 0.5f);
        Image image = drawSliceFrame();
        EXPECT_NEAR(litWidth(image, viewSize / 2), c.width * pixelsPerUnit, 2);
        EXPECT_NEAR(litHeight(image, viewSize / 2), c.height * pixelsPerUnit, 2);
        EXPECT_EQ(image.at(viewSize / 2, viewSize / 2), (Rgba{255, 255, 255, 255}));
    }
}

// A cube of samples twice as far apart along x as along y and z: its slices are 2:1 wherever
// x is one of their axes, square otherwise.
TEST_F(RenderSliceView, SpacingGivesTheSliceItsPhysicalProportions)
{
    uploadVolume(16, 16, 16, [](float, float, float) { return 1.0f; });
    rayCaster->grid.spacing[0] = 2.0f;
    struct Case {
        int direction;
        float width, height;
    } const cases[] = {{0, 1.0f, 1.0f}, {1, 1.0f, 0.5f}, {2, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        showSlice(c.direction, 0.5f);
        Image image = drawSliceFrame();
        const int width = litWidth(image, viewSize / 2), height = litHeight(image, viewSize / 2);
        EXPECT_NEAR(width, c.width * pixelsPerUnit, 2);
        EXPECT_NEAR(height, c.height * pixelsPerUnit, 2);
        EXPECT_NEAR(float(width) / float(height), c.width / c.height, 0.03f);
    }
}

// A ramp along z (black at the first slice, white at the last) shows which slice is drawn,
// and in the x direction that z runs from top to bottom.
TEST_F(RenderSliceView, SlicePositionPicksTheSliceAndTheTableOrientsIt)
{
    uploadVolume(16, 16, 16, [](float, float, float w) { return (w * 16 - 0.5f) / 15; });
    const int middle = viewSize / 2;
    for (int direction : {2, 7}) {
        showSlice(direction, 0.0f);
        EXPECT_LE(drawSliceFrame().grey(middle, middle), 2) << direction;
        showSlice(direction, 1.0f);
        EXPECT_GE(drawSliceFrame().grey(middle, middle), 253) << direction;
        showSlice(direction, 1.5f);
        EXPECT_GE(drawSliceFrame().grey(middle, middle), 253) << direction;
    }
    showSlice(0, 0.5f);
    Image side = drawSliceFrame();
    const int quarter = int(0.4f * pixelsPerUnit);
    EXPECT_GT(side.grey(middle, middle - quarter), 200);   // bottom: z = 1
    EXPECT_LT(side.grey(middle, middle + quarter), 55);    // top: z = 0
}

TEST_F(RenderSliceView, TransferFunctionColoursTheSliceWhenApplied)
{
    uploadVolume(8, 8, 8, [](float, float, float) { return 0.5f; });
    setTransferFunction([](float) { return Rgba{255, 0, 0, 255}; });
    showSlice(2, 0.5f);
    const int middle = viewSize / 2;
    Rgba grey = drawSliceFrame().at(middle, middle);
    EXPECT_NEAR(grey[0], 128, 2);
    EXPECT_EQ(grey[0], grey[1]);
    setUniformInt("applytransfer", 1);
    EXPECT_EQ(drawSliceFrame().at(middle, middle), (Rgba{255, 0, 0, 255}));
    setTransferFunction([](float) { return Rgba{255, 255, 255, 0}; });
    EXPECT_EQ(drawSliceFrame().grey(middle, middle), 0);   // fully transparent
    setUniformInt("applytransfer", 0);
}

// A volume ray-cast at a coarser level, or cut into slabs, still shows its full-resolution
// slices: every direction, at slices and between them, the same as in one texture.
TEST_F(RenderSliceView, AVolumeShownCoarserOrInSlabsKeepsItsFullResolutionSlices)
{
    uploadVolume(40, 33, 27, [](float u, float v, float w) {
        return 0.5f + 0.5f * std::sin(40.0f * u) * std::cos(31.0f * v + 7.0f * w);   // detail per voxel
    });
    struct View {
        int direction;
        float position;
    } views[] = {{0, 0.0f}, {0, 0.31f}, {1, 0.5f}, {1, 1.0f}, {2, 0.137f}, {2, 0.9f}};
    auto slices = [&] {
        std::vector<Image> images;
        for (const View& v : views) {
            showSlice(v.direction, v.position);
            images.push_back(drawSliceFrame());
        }
        return images;
    };
    uploadIntensityTexture();
    ASSERT_EQ(volumeTextures.shownLevel, 0);
    const std::vector<Image> full = slices();
    struct Case {
        const char* name;
        size_t budget;
        int slabVoxels;
    } cases[] = {{"at 1/2", 20000, 0}, {"at 1/4", 4000, 0}, {"in slabs", 0, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textureKnobs.budgetOption = c.budget;
        textureKnobs.forcedSlabVoxels = c.slabVoxels;
        uploadIntensityTexture();
        textureKnobs.budgetOption = 0;
        textureKnobs.forcedSlabVoxels = 0;
        EXPECT_TRUE(volumeTextures.shownLevel > 0 || volumeTextures.slabLayout.count > 1);
        const std::vector<Image> shown = slices();
        for (size_t i = 0; i < full.size(); ++i)
            EXPECT_EQ(full[i].rgba, shown[i].rgba) << views[i].direction << " " << views[i].position;
    }
    uploadIntensityTexture();   // one texture again, and the programs for it
}
