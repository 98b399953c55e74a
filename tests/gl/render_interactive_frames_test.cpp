#include "tests/gl/render_fixture.h"

#include "core/interactive_frames.h"

using namespace render_test;

namespace {

double meanDifference(const Image& a, const Image& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

class RenderInteractiveFrames : public RenderFixture {
protected:
    void TearDown() override
    {
        interactiveFrames.setDragging(DragSource::ViewControl, false);
        interactiveFrames.redraw = nullptr;
        RenderFixture::TearDown();
    }
};

}   // namespace

// During a drag every method draws a cheaper picture that looks like the full one; the frame
// after the drag is the full-quality picture again, to the last bit.
TEST_F(RenderInteractiveFrames, DragFramesLookAlikeAndTheFrameAfterIsTheFullPicture)
{
    showDemoHead();
    int redraws = 0;
    interactiveFrames.redraw = [&] { ++redraws; };
    for (const PictureSetting& scene : everyMethod()) {
        SCOPED_TRACE(scene.name);
        const Image full = renderScene(scene);
        interactiveFrames.setDragging(DragSource::ViewControl, true);
        const Image dragged = renderScene(scene);
        interactiveFrames.setDragging(DragSource::ViewControl, false);
        const Image after = renderScene(scene);
        EXPECT_EQ(largestDifference(after.rgba, full.rgba), 0);
        EXPECT_LT(meanDifference(dragged, full), 4.0);
        // Sampled half as often, the head's inside comes out (a little) different.
        if (scene.rendermode != 3) {
            EXPECT_NE(largestDifference(dragged.rgba, full.rgba), 0);
        }
    }
    EXPECT_EQ(redraws, int(everyMethod().size()));
}
