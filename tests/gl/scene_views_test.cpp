// Views of one scene drawn in one process: each keeps its own camera, method, images and still
// frames, so that its picture is the one it shows when it is the only view; and a view of a
// second scene with a volume of its own (a label map too), drawn in turn with them.
#include "scene/scene_of_its_own.h"
#include "scene/view.h"
#include "labels/label_table.h"
#include "tests/gl/render_fixture.h"
#include "tests/support/label_blocks.h"
#include "tests/support/temp_folder.h"
#include "tools/volume_shapes.h"

#include <array>
#include <set>

using namespace render_test;

namespace {

constexpr int side = RenderFixture::viewSize / 2;
const RenderArea leftArea{0, 0, side, side};
const RenderArea rightArea{side, 0, side, side};
const RenderArea topArea{0, side, side, side};

// The face of the demo head to the eye, and the head turned a quarter about z from there.
const Matrix4 faceOn = {0.7071f, 0, -0.7071f, 0, -0.5774f, -0.5774f, -0.5774f, 0, -0.4082f, 0.8165f, -0.4082f, 0,
    0, 0, 0, 1};
const Matrix4 quarterTurn = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct ViewSetting {
    RenderArea area;
    RenderMode method;
    const Matrix4& rotation;
    float zoom;
    float step;
    float clipZPlus;
};

const ViewSetting lit{leftArea, RenderMode::compositing, faceOn, 1.0f, 0.005f, 0.0f};
const ViewSetting mip{rightArea, RenderMode::mip, quarterTurn, 0.8f, 0.01f, 0.3f};
const ViewSetting otherLit{topArea, RenderMode::compositing, quarterTurn, 1.2f, 0.005f, 0.0f};

class SceneViews : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        showDemoHead();
        stillFrames.enabled = true;
    }

    std::unique_ptr<View> makeView(const ViewSetting& setting)
    {
        const Scene scene(renderState, *renderContext);
        return makeView(setting, scene);
    }

    static std::unique_ptr<View> makeView(const ViewSetting& setting, const Scene& scene)
    {
        auto view = std::make_unique<View>(scene, setting.area);
        Scene& ops = view->operations();
        ops.setModi(Modi::volume);
        ops.setMethod(setting.method);
        ops.setLighting(setting.method == RenderMode::compositing);
        ops.setStepSize(setting.step);
        ops.setCameraRotation(setting.rotation);
        ops.setZoom(setting.zoom);
        ops.setClip(ClipPlane::zPlus, setting.clipZPlus);
        return view;
    }

    // One frame of the view into its area, read back (the window cleared before it).
    static Image drawFrame(View& view)
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.draw();
        Image image;
        image.width = view.area.width;
        image.height = view.area.height;
        image.rgba.resize(size_t(image.width) * image.height * 4);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(view.area.x, view.area.y, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
            image.rgba.data());
        return image;
    }

    // The view's still frames until they converge.
    static Image drawConverged(View& view)
    {
        Image image = drawFrame(view);
        while (view.accumulating())
            image = drawFrame(view);
        return image;
    }

    // The converged picture with no other view in the process.
    Image drawnAlone(const ViewSetting& setting) { return drawConverged(*makeView(setting)); }

    // Frame by frame in turn, as a window of several views redraws them, until all have
    // converged; the last picture of each.
    static std::vector<Image> drawInTurn(const std::vector<View*>& views)
    {
        std::vector<Image> pictures(views.size());
        bool drawing = true;
        for (int frame = 0; drawing; ++frame) {
            EXPECT_LT(frame, 3 * stillFrameCap);
            if (frame >= 3 * stillFrameCap)
                break;
            drawing = false;
            for (size_t k = 0; k < views.size(); ++k)
                if (frame == 0 || views[k]->accumulating()) {
                    pictures[k] = drawFrame(*views[k]);
                    drawing = drawing || views[k]->accumulating();
                }
        }
        return pictures;
    }
};

}   // namespace

TEST_F(SceneViews, TwoViewsOfOneSceneDrawInTurnAsEachDrawsAlone)
{
    const Image litAlone = drawnAlone(lit);
    const Image mipAlone = drawnAlone(mip);
    ASSERT_NE(litAlone.rgba, mipAlone.rgba) << "the views differ";

    std::unique_ptr<View> first = makeView(lit);
    std::unique_ptr<View> second = makeView(mip);
    const std::vector<Image> together = drawInTurn({first.get(), second.get()});
    const Image& litTogether = together[0];
    const Image& mipTogether = together[1];
    EXPECT_EQ(largestDifference(litTogether.rgba, litAlone.rgba), 0);
    EXPECT_EQ(largestDifference(mipTogether.rgba, mipAlone.rgba), 0);
    saveImage(litTogether, "/tmp/scene_views_lit.png");
    saveImage(mipTogether, "/tmp/scene_views_mip.png");
}

TEST_F(SceneViews, ChangingOneViewLeavesTheOtherAsItWas)
{
    std::unique_ptr<View> first = makeView(lit);
    std::unique_ptr<View> second = makeView(mip);
    const Image before = drawConverged(*first);
    const Image mipPicture = drawConverged(*second);
    second->operations().setMethod(RenderMode::xray);
    second->operations().setCameraRotation(faceOn);
    EXPECT_NE(drawConverged(*second).rgba, mipPicture.rgba);
    EXPECT_EQ(first->settings().rendermode, RenderMode::compositing);
    EXPECT_FALSE(first->accumulating()) << "the other view's change leaves its average as it was";
    EXPECT_EQ(largestDifference(drawFrame(*first).rgba, before.rgba), 0);
}

TEST_F(SceneViews, AViewOfASecondSceneWithAnotherVolumeDrawsInTurnWithTheFirstScenesViews)
{
    const Image litAlone = drawnAlone(lit);
    const Image mipAlone = drawnAlone(mip);

    // Another generated head, of other sizes, loaded by the second scene's own load.
    const TempFolder folder("scene_views");
    const std::string path = (folder.path() / "other.dat").string();
    ASSERT_TRUE(writeShapeFile(path, VolumeShape::Demo, 64, 80, 48));
    SceneOfItsOwn other;
    ::testing::internal::CaptureStdout();
    const bool loaded = other.scene().loadVolume(path);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << other.scene().statusText;
    EXPECT_EQ(currentVolume.sizeX, 96) << "the first scene's volume is still the current one";
    EXPECT_EQ(other.scene().settings.sliceCountY, 80);
    EXPECT_EQ(renderState.sliceCountY, 96);

    const Image otherAlone = drawConverged(*makeView(otherLit, other.scene()));
    EXPECT_GT(largestDifference(otherAlone.rgba, std::vector<uint8_t>(otherAlone.rgba.size(), 0)), 100)
        << "the other head shows";

    std::unique_ptr<View> first = makeView(lit);
    std::unique_ptr<View> second = makeView(mip);
    std::unique_ptr<View> third = makeView(otherLit, other.scene());
    const std::vector<Image> together = drawInTurn({first.get(), third.get(), second.get()});
    EXPECT_EQ(largestDifference(together[0].rgba, litAlone.rgba), 0);
    EXPECT_EQ(largestDifference(together[1].rgba, otherAlone.rgba), 0);
    EXPECT_EQ(largestDifference(together[2].rgba, mipAlone.rgba), 0);
    saveImage(together[1], "/tmp/scene_views_other.png");
}

// A label map in a second scene: its label textures and switches go with it, so the first scene
// draws its densities as before and the label map shows its labels' colours alone (one frame
// each: the still frames' average smooths the edges between labels).
TEST_F(SceneViews, ALabelMapOfASecondSceneDrawsInTurnWithTheFirstScenesViews)
{
    stillFrames.enabled = false;
    const ViewSetting unlit{leftArea, RenderMode::mip, faceOn, 1.0f, 0.005f, 0.0f};
    // A view's later frames may differ from its first: the first two, with no other scene.
    std::unique_ptr<View> alone = makeView(unlit);
    const Image headAlone[2] = {drawFrame(*alone), drawFrame(*alone)};
    const TempFolder folder("scene_views");
    const std::string path = (folder.path() / "labels.nii").string();
    writeNiftiFile(path, label_blocks::scan(1002));
    SceneOfItsOwn other;
    ::testing::internal::CaptureStdout();
    const bool loaded = other.scene().loadVolume(path);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << other.scene().statusText;
    EXPECT_FALSE(currentVolume.labels) << "the first scene's volume is still the current one";

    std::unique_ptr<View> head = makeView(unlit);
    std::unique_ptr<View> labels = makeView(unlit, other.scene());
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(largestDifference(drawFrame(*head).rgba, headAlone[round].rgba), 0) << round;
        const Image picture = drawFrame(*labels);
        std::set<std::array<int, 3>> colours = {{0, 0, 0}};
        for (int label = 1; label <= label_blocks::labelCount; ++label) {
            const LabelColor c = paletteColor(label);
            colours.insert({c.r, c.g, c.b});
        }
        int shown = 0;
        for (size_t i = 0; i < picture.rgba.size(); i += 4) {
            const std::array<int, 3> colour = {picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]};
            EXPECT_EQ(colours.count(colour), 1u) << colour[0] << " " << colour[1] << " " << colour[2];
            shown += colour != std::array<int, 3>{0, 0, 0};
            if (colours.count(colour) == 0)
                break;
        }
        EXPECT_GT(shown, 1000) << round;
    }
}
