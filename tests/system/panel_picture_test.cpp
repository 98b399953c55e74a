// Each rendering control visibly changes the ray-cast picture.
#include "tests/system/panel_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using panel_test::PanelRun;

// A soft ball: densities fall from the centre outwards, so every method shows something; a
// ripple gives it inner detail.
void writeSoftBall(const std::string& path, int size, double ripple)
{
    // The centre in voxel indices, halfway between the two middle voxels when the size is even: 24
    // gives 11.5.
    const double c = (size - 1) / 2.0;
    panel_test::writeVolume(path, size, size, size, [=](int x, int y, int z) {
        const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
        // The first factor falls linearly to 0 at a radius of size / 2. Corners lie beyond that
        // (for size 24, about 19.9 from the centre against 12), so the max keeps them at 0 instead
        // of negative. The second factor stays between 1 - 2 * ripple and 1: with ripple 0.3
        // between 0.4 and 1, with ripple 0 exactly 1, a smooth ball.
        return std::max(0.0, 1.0 - d / (size / 2.0)) *
            (1.0 - ripple + ripple * std::sin(x * 0.9) * std::cos(y * 0.7));
    });
}

// The render area below the status line, as RGB bytes.
std::vector<unsigned char> renderArea(PanelRun& panel)
{
    const int left = panel.renderLeft();
    Image image = panel.settledCapture();
    std::vector<unsigned char> pixels;
    // Starting at row 30 keeps the status text out of the comparison, so a new message there
    // cannot pass for a changed picture.
    for (int y = 30; y < image.height; ++y)
        for (int x = left; x < image.width; ++x)
            pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
    return pixels;
}

TEST(PanelPicture, RenderingControlsChangeWhatIsShown)
{
    AppRun app({"-datafile", "ball.dat"}, false);
    // The volume has to exist before startLoaded(), since the command line already names it.
    writeSoftBall(app.path("ball.dat"), 24, 0.0);
    ASSERT_TRUE(app.startLoaded());
    PanelRun panel{app};

    panel.click("Volume Rendering");
    std::vector<unsigned char> last = renderArea(panel);
    // Compares with the picture of the previous check and then replaces it, so each control is
    // measured against the step before it and not against the first picture.
    auto expectChangedBy = [&](const std::string& what) {
        std::vector<unsigned char> now = renderArea(panel);
        EXPECT_NE(now, last) << what;
        last = now;
    };

    panel.click("Rendering");
    // The order matters: each method must differ from the one before it, and "Compositing" comes
    // last because the lighting step below works only with it.
    for (const char* method : {"X-Ray", "MIP", "First Hit", "Compositing"}) {
        panel.click(method);
        expectChangedBy(method);
    }
    panel.typeInto("Step-Size", "0.05");
    expectChangedBy("Step-Size");
    panel.click("Rendering");

    panel.click("Enable Lighting (only Compositing)");
    expectChangedBy("lighting");
    panel.click("Enable Postprocessing");
    expectChangedBy("post-processing");
    panel.click("Enable Postprocessing");
    panel.click("Nearest Neighbour");
    expectChangedBy("interpolation");

    panel.click("Camera");
    ControlRect zoom, rotation, translation;
    ASSERT_TRUE(app.findControl("Zoom", zoom));
    // 30 pixels up from the control's centre; at 0.02 per 4 pixels the zoom grows by about 0.15.
    app.drag(zoom.x + zoom.width / 2, zoom.y + zoom.height / 2, zoom.x + zoom.width / 2,
        zoom.y + zoom.height / 2 - 30);
    app.settle();
    expectChangedBy("zoom");
    ASSERT_TRUE(app.findControl("Rotation", rotation));
    app.drag(rotation.x + rotation.width / 2, rotation.y + rotation.height / 2,
        rotation.x + rotation.width / 2 + 20, rotation.y + rotation.height / 2 + 10);
    app.settle();
    expectChangedBy("rotation");
    ASSERT_TRUE(app.findControl("Translation", translation));
    app.drag(translation.x + translation.width / 2, translation.y + translation.height / 2,
        translation.x + translation.width / 2 + 20, translation.y + translation.height / 2);
    app.settle();
    expectChangedBy("translation");
    EXPECT_TRUE(app.running());
}

// While the camera's rotation is held the view shows cheaper frames; the release brings the
// full picture, the same as any later frame of that view.
TEST(PanelPicture, AHeldDragShowsCheaperFramesAndTheReleaseTheFullPicture)
{
    AppRun app({"-datafile", "ball.dat"}, false);
    // Larger and rippled, unlike the smooth ball above, so that a coarser frame has fine detail to
    // lose.
    writeSoftBall(app.path("ball.dat"), 48, 0.3);
    ASSERT_TRUE(app.startLoaded());
    PanelRun panel{app};
    auto settledRenderArea = [&]() {
        app.settle();
        return renderArea(panel);
    };
    panel.click("Volume Rendering");
    panel.click("Camera");
    ControlRect rotation;
    ASSERT_TRUE(app.findControl("Rotation", rotation));
    const int x = rotation.x + rotation.width / 2, y = rotation.y + rotation.height / 2;
    // The button goes down on the control and stays down through all five moves, which end 20
    // pixels right and 10 down.
    app.moveTo(x, y);
    app.press();
    for (int step = 1; step <= 5; ++step)
        app.moveTo(x + 4 * step, y + 2 * step);
    // Must be captured before release(), while the drag is still in progress.
    const std::vector<unsigned char> held = settledRenderArea();
    app.release();
    const std::vector<unsigned char> released = settledRenderArea();
    app.click(panel.renderLeft() + 40, 200);   // a click in the render area draws the view again
    const std::vector<unsigned char> later = settledRenderArea();
    // Both checks use the later frame as reference: had the release not redrawn the view, released
    // would still equal held and the second check would fail. The match is byte for byte, without
    // tolerance.
    EXPECT_NE(held, later);
    EXPECT_EQ(released, later);
    EXPECT_TRUE(app.running());
}

}   // namespace
