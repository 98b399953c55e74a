// The slice controls in the real window: "Nr.:" clamping and the slice it shows, the
// captions, and "Modi" hiding the transfer-function window.
#include "tests/system/panel_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using panel_test::PanelRun;

// 256 x 4 x 128 with density (x / 255 + z / 127) / 2: the centre of an x slice shows
// (x-position + 0.5) / 2, the centre of a z slice (0.5 + z-position) / 2.
class SliceControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_test::writeVolume(app.path("slab.dat"), 256, 4, 128,
            [](int x, int, int z) { return (x / 255.0 + z / 127.0) / 2.0; });
        ASSERT_TRUE(app.startLoaded());
    }
    // The grey the centre shows for a slice at texture position p (the other term is 0.5).
    static double greyFor(double p) { return (p + 0.5) / 2.0 * 255.0; }

    AppRun app{{"-datafile", "slab.dat"}, false};
    PanelRun panel{app};
};

TEST_F(SliceControls, NumberIsClampedToTheDirectionsCountAndPicksTheSlice)
{
    EXPECT_TRUE(panel.listed("Choose X-Slice [1...256]"));
    struct Step {
        const char* typed;
        double position;
    } const xSteps[] = {
        {"200", 199.0 / 255.0},
        {"0", 0.0},
        {"128", 127.0 / 255.0},   // 127/255 of the way: the 128th of 256 slices
        {"-3", 0.0},
        {"300", 1.0},
    };
    for (const Step& step : xSteps) {
        SCOPED_TRACE(step.typed);
        panel.typeInto("Nr.:", step.typed);
        EXPECT_NEAR(panel.centreGrey(), greyFor(step.position), 3.0);
    }
    // The caption of the clamped direction is shown.
    EXPECT_TRUE(panel.listed("Choose X-Slice [1...256]"));

    // A new direction keeps the number and position until "Nr.:" changes again.
    panel.click("Z-Direction");
    EXPECT_TRUE(panel.listed("Choose Z-Slice [1...128]"));
    panel.typeInto("Nr.:", "128");   // the last of 128 slices along z
    EXPECT_NEAR(panel.centreGrey(), greyFor(1.0), 3.0);
    panel.typeInto("Nr.:", "65");
    EXPECT_NEAR(panel.centreGrey(), greyFor(64.0 / 127.0), 3.0);
    panel.typeInto("Nr.:", "1000");
    EXPECT_NEAR(panel.centreGrey(), greyFor(1.0), 3.0);
    EXPECT_TRUE(panel.listed("Choose Z-Slice [1...128]"));
}

TEST_F(SliceControls, SwitchingToSlicingHidesTheTransferFunctionWindowAndUnchecksIt)
{
    ControlRect box;
    ASSERT_TRUE(app.findControl("Show TF + ColorChooser", box));
    const Image unchecked = app.captureWindow();
    const int left = panel.renderLeft();
    auto bottomRows = [&](const Image& image) {
        // The lower fifth of the render area, where the transfer-function window goes.
        std::vector<unsigned char> rows;
        for (int y = image.height * 85 / 100; y < image.height; ++y)
            for (int x = left; x < image.width; ++x)
                rows.insert(rows.end(), image.pixel(x, y), image.pixel(x, y) + 3);
        return rows;
    };
    auto checkbox = [&](const Image& image) {
        std::vector<unsigned char> pixels;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.height; ++x)   // the square, not the label
                pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
        return pixels;
    };

    panel.click("Show TF + ColorChooser");
    const Image shown = app.captureWindow();
    EXPECT_NE(bottomRows(shown), bottomRows(unchecked));
    EXPECT_NE(checkbox(shown), checkbox(unchecked));

    panel.click("Volume Rendering");
    panel.click("Slicing");
    const Image hidden = app.captureWindow();
    EXPECT_EQ(bottomRows(hidden), bottomRows(unchecked));
    EXPECT_EQ(checkbox(hidden), checkbox(unchecked));
}

// A slice number beyond the next volume's range is brought into it by the load, and the view
// shows that slice: the last z slice of the smaller volume, as if its number had been typed.
TEST(SliceLoad, NumberBeyondTheNewVolumeIsClampedWithItsPicture)
{
    AppRun app({"-datafile", "tall.dat"}, false);
    panel_test::writeVolume(app.path("tall.dat"), 8, 8, 200, [](int, int, int z) { return z / 199.0; });
    // Density 0.25 at the first z slice to 0.75 at the last.
    panel_test::writeVolume(
        app.path("short.dat"), 8, 8, 128, [](int, int, int z) { return 0.25 + 0.5 * z / 127.0; });
    ASSERT_TRUE(app.startLoaded());
    PanelRun panel{app};
    panel.click("Z-Direction");
    panel.typeInto("Nr.:", "160");
    EXPECT_NEAR(panel.centreGrey(), 159.0 / 199.0 * 255.0, 3.0);

    panel.click("File Browser");
    panel.click("short.dat");
    auto secondLoadDone = [&] {
        const std::string out = app.output();
        const size_t start = out.find("- Loading file 'short.dat'");
        return start != std::string::npos && out.find("- Gradients computed.", start) != std::string::npos;
    };
    for (int wait = 0; wait < 300 && !secondLoadDone(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(secondLoadDone());
    app.settle();
    EXPECT_TRUE(panel.listed("Choose Z-Slice [1...128]"));
    const double lastSlice = 0.75 * 255.0;
    EXPECT_NEAR(panel.centreGrey(), lastSlice, 3.0);
    panel.typeInto("Nr.:", "128");   // the same slice, chosen by hand
    EXPECT_NEAR(panel.centreGrey(), lastSlice, 3.0);
}

}   // namespace
