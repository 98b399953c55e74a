// Each rendering control visibly changes the ray-cast picture.
#include "tests/system/panel_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using panel_test::PanelRun;

TEST(PanelPicture, RenderingControlsChangeWhatIsShown)
{
    AppRun app({"-datafile", "ball.dat"}, false);
    // A soft ball: densities fall from the centre outwards, so every method shows something.
    panel_test::writeVolume(app.path("ball.dat"), 24, 24, 24, [](int x, int y, int z) {
        const double d =
            std::sqrt((x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5) + (z - 11.5) * (z - 11.5));
        return std::max(0.0, 1.0 - d / 12.0);
    });
    app.start();
    ASSERT_TRUE(app.waitForOutput("- Gradients computed."));
    app.settle();
    PanelRun panel{app};
    const int left = panel.renderLeft();
    auto renderArea = [&]() {
        Image image = panel.capture();
        std::vector<unsigned char> pixels;
        for (int y = 30; y < image.height; ++y)   // below the status line
            for (int x = left; x < image.width; ++x)
                pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
        return pixels;
    };

    panel.click("Volume Rendering");
    std::vector<unsigned char> last = renderArea();
    auto expectChangedBy = [&](const std::string& what) {
        std::vector<unsigned char> now = renderArea();
        EXPECT_NE(now, last) << what;
        last = now;
    };

    panel.click("Rendering");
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

}   // namespace
