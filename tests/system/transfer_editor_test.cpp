// The transfer-function window in the real program: its layout on screen, and editing the
// points and the chosen colour with the mouse, read back through the ray-cast picture, the
// window's pixels and "Save Options".
#include "tests/system/transfer_window_support.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

using panel_test::PanelRun;
using tf_test::SavedPoint;
using tf_test::TransferWindowMap;

struct Probe {
    const char* what;
    double u, v;
    int red, green, blue;
};

// Places a person can check by eye, with the colour each must show. The volume has one density
// (bin 160), so the histogram is a single full-height bar at plot x 2.0.
const Probe layoutProbes[] = {
    {"window background", 2.3, 0.4, 204, 204, 204},
    {"plot background above the curve", 3.5, 1.1, 102, 102, 102},
    {"the one histogram bar, above the curve", 4.503, 1.1, 153, 153, 153},
    {"Midpoint bar, bottom", 0.325, 0.22, 0, 0, 0},
    {"Midpoint bar, top", 0.325, 1.18, 255, 255, 255},
    {"wheel centre (white midpoint)", 1.2, 0.7, 255, 255, 255},
    {"wheel rim at 0 degrees", 1.68, 0.7, 255, 0, 0},
    {"wheel rim at 180 degrees", 0.72, 0.7, 0, 255, 255},
    {"preview square (white)", 2.1, 0.7, 255, 255, 255},
    {"density axis", 4.5, 0.2, 0, 0, 0},
    {"yellow point", 2.5 + 8.0 / 3.0, 0.9, 255, 255, 0},
    {"blue last point", 6.5, 1.2, 0, 0, 255},
};

bool near(const unsigned char* p, int red, int green, int blue, int tolerance)
{
    return std::abs(p[0] - red) <= tolerance && std::abs(p[1] - green) <= tolerance &&
        std::abs(p[2] - blue) <= tolerance;
}

std::string rgb(const unsigned char* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

class TransferEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Density 2048 / 4095 everywhere: the picture is the transfer function's colour at 0.5.
        ASSERT_TRUE(writeShapeFile(app.path("cube.dat"), VolumeShape::Constant, 16, 16, 16));
        ASSERT_TRUE(app.startLoaded());
        panel.click("Volume Rendering");
        panel.click("Show TF + ColorChooser");
        panel.resize(tf_test::exactWindowWidth, tf_test::exactWindowHeight);
        const Image image = panel.capture();
        ASSERT_FALSE(image.empty());
        map = tf_test::mapOf(panel, image);
        ASSERT_EQ(map.tfHeight(), 140);
    }

    void clickAt(double u, double v, int button = 1)
    {
        app.click(map.pixelX(u), map.pixelY(v), button);
        app.settle();
    }

    std::array<unsigned char, 3> viewCentre(const Image& image) const
    {
        const unsigned char* p = image.pixel(map.left + map.width / 2, (map.height - map.tfHeight()) / 2);
        return {p[0], p[1], p[2]};
    }

    std::vector<SavedPoint> points()
    {
        if (!tf_test::saveOptionsAs(app, panel, "options.xml"))
            return {};
        return tf_test::savedPoints(tf_test::readOptions(app.path("options.xml")).get());
    }

    AppRun app{{"-datafile", "cube.dat"}, false};
    PanelRun panel{app};
    TransferWindowMap map;
};

TEST_F(TransferEditor, MouseEditsPointsAndColour)
{
    Image first = panel.capture();
    tf_test::keepWindowPicture(first, map, "transfer_window");
    for (const Probe& probe : layoutProbes) {
        const unsigned char* p = tf_test::pixelAt(first, map, probe.u, probe.v);
        EXPECT_TRUE(near(p, probe.red, probe.green, probe.blue, 20)) << probe.what << ": " << rgb(p);
    }
    ASSERT_EQ(points().size(), 5u);

    // A left click in the plot between green and yellow: a white point of opacity 0.5, and
    // the cube turns from the green-yellow between those two points to white.
    const auto before = viewCentre(panel.capture());
    EXPECT_TRUE(before[1] > 150 && before[2] < 40 && before[0] < before[1]) << rgb(before.data());
    clickAt(4.5, 0.7);
    const auto after = viewCentre(panel.capture());
    EXPECT_TRUE(after[0] > 150 && after[1] > 150 && after[2] > 150) << rgb(after.data());
    std::vector<SavedPoint> list = points();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_NEAR(list[3].x, 2.0f, 1e-5f);
    EXPECT_NEAR(list[3].y, 0.5f, 1e-5f);
    EXPECT_EQ(list[3].red + list[3].green + list[3].blue, 3 * 255);
    EXPECT_EQ(list[3].alpha, 127);

    // The yellow point dragged far to the right stops one marker short of the last point.
    app.drag(map.pixelX(2.5 + 8.0 / 3.0), map.pixelY(0.9), map.pixelX(6.9), map.pixelY(0.9));
    app.settle();
    list = points();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_FLOAT_EQ(list[4].x, 3.945f);
    EXPECT_NEAR(list[4].y, 0.7f, 1e-5f);
    EXPECT_EQ(list[4].alpha, 178);
    EXPECT_EQ(list[5].x, 4.0f);

    // The green point dragged up out of the window into the render view stays at the top.
    app.drag(map.pixelX(2.5 + 4.0 / 3.0), map.pixelY(0.4), map.pixelX(2.5 + 4.0 / 3.0), map.pixelY(3.0));
    app.settle();
    // Right clicks: on the last point nothing, on the inner white point it goes.
    clickAt(6.5, 1.2, 3);
    clickAt(4.5, 0.7, 3);
    list = points();
    ASSERT_EQ(list.size(), 5u);
    // The press moved green under the pointer: pixel 383 of the window, plot x 1.33.
    const float expectedX[] = {0.0f, 1.0f, 1.33f, 3.945f, 4.0f};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_NEAR(list[i].x, expectedX[i], 1e-5f) << "point " << i;
    EXPECT_EQ(list[2].y, 1.0f);
    EXPECT_EQ(list[2].alpha, 255);

    // Half way out on the wheel at 0 degrees: the preview turns light red (and, as the list
    // below shows, no point is added).
    EXPECT_TRUE(near(tf_test::pixelAt(panel.capture(), map, 2.1, 0.7), 255, 255, 255, 0));
    clickAt(1.45, 0.7);
    const Image picked = panel.capture();
    tf_test::keepWindowPicture(picked, map, "transfer_window_edited");
    const unsigned char* preview = tf_test::pixelAt(picked, map, 2.1, 0.7);
    EXPECT_TRUE(near(preview, 255, 127, 127, 1)) << rgb(preview);

    // A middle click paints the last point in the chosen colour and keeps its opacity.
    clickAt(6.5, 1.2, 2);
    list = points();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[4].red, 255);
    EXPECT_EQ(list[4].green, 127);
    EXPECT_EQ(list[4].blue, 127);
    EXPECT_EQ(list[4].alpha, 255);

    // The bottom of the "Midpoint" bar makes the wheel's centre (nearly) black: a pick half
    // way up is then half yellow-green.
    clickAt(0.325, 0.21);
    clickAt(1.2, 0.95);
    const Image darker = panel.capture();
    preview = tf_test::pixelAt(darker, map, 2.1, 0.7);
    EXPECT_TRUE(near(preview, 63, 127, 0, 1)) << rgb(preview);
    EXPECT_TRUE(app.running());
}

}   // namespace
