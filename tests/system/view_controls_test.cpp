// The mouse and key controls of the 3D view: with "-viewcontrols on" a drag in the view turns,
// zooms and pans the camera the panel edits (as a saved options file shows) and "r" brings
// back the first picture exactly; without the switch the same input changes nothing.
#include "tests/system/demo_head_run.h"
#include "tests/system/transfer_window_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using panel_test::PanelRun;

const char* const keyboardBlock = "  Keyboard:\n    [CTRL+G]             save screenshot\n\n";

struct ViewRun : DemoHeadRun {
    explicit ViewRun(std::vector<std::string> args)
        : DemoHeadRun(args)
    {
        if (left > 0)
            panel.click("Volume Rendering");
    }

    // The render view below the status line, as RGB bytes.
    std::vector<unsigned char> picture()
    {
        app.settle();
        const Image image = panel.capture();
        std::vector<unsigned char> pixels;
        for (int y = 30; y < image.height; ++y)
            for (int x = left; x < image.width; ++x)
                pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
        return pixels;
    }

    void dragFromCentre(int dx, int dy, int button)
    {
        app.drag(centreX(), centreY(), centreX() + dx, centreY() + dy, button);
        app.settle();
    }

    void wheel(int xdotoolButton)
    {
        app.click(centreX(), centreY(), xdotoolButton);
        app.settle();
    }

    void pressR()
    {
        app.moveTo(centreX(), centreY());
        app.key("r");
        app.settle();
    }

    // The saved camera element at a path, e.g. {"rotation", "a11"}.
    std::string saved(const std::vector<std::string>& path)
    {
        if (!tf_test::saveOptionsAs(app, panel, "options.xml"))
            return "(not saved)";
        std::vector<std::string> names{"camera"};
        names.insert(names.end(), path.begin(), path.end());
        return tf_test::valueAt(tf_test::readOptions(app.path("options.xml")).get(), names);
    }
};

TEST(ViewControls, MouseTurnsZoomsAndPansTheCameraAndRBringsBackTheFirstPicture)
{
    ViewRun run({"-viewcontrols", "on", "-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    const std::string out = run.app.output();
    EXPECT_NE(out.find("  Keyboard:\n    [CTRL+G]             save screenshot\n"
                       "    [R]                  reset the camera to the last load's\n"
                       "    [1]...[6]            anterior, posterior, left, right, superior, inferior view\n"
                       "    [W]                  reset the window and level\n"
                       "    [T]                  type the window's width and level, then [ENTER]\n"
                       "    [B] [D] [K] [O]      CT windows: brain, subdural, stroke, bone\n"
                       "    [L] [A] [M]          CT windows: lung, abdomen, mediastinum\n"
                       "    [H]                  label maps: first hit on the label under the pointer\n\n"
                       "  Mouse in the 3D view:\n"),
        std::string::npos)
        << out;
    const std::vector<unsigned char> first = run.picture();

    run.dragFromCentre(60, 25, 1);
    const std::vector<unsigned char> turned = run.picture();
    EXPECT_NE(turned, first);
    EXPECT_NE(run.saved({"rotation", "a11"}), "1");
    run.pressR();
    EXPECT_EQ(run.picture(), first);
    EXPECT_EQ(run.saved({"rotation", "a11"}), "1");
    EXPECT_EQ(run.saved({"rotation", "a13"}), "0");

    // Wheel up (X button 4) brings the scene closer; wheel down takes it back.
    run.wheel(4);
    EXPECT_NE(run.picture(), first);
    EXPECT_LT(std::atof(run.saved({"zoom"}).c_str()), 1.0);
    run.wheel(5);
    EXPECT_NEAR(std::atof(run.saved({"zoom"}).c_str()), 1.0, 1e-5);

    run.dragFromCentre(0, 40, 3);   // right drag downwards: farther
    EXPECT_GT(std::atof(run.saved({"zoom"}).c_str()), 1.0);
    run.dragFromCentre(30, 0, 2);   // middle drag: pans
    EXPECT_NE(run.saved({"translation", "x"}), "0");
    EXPECT_NE(run.picture(), first);
    run.pressR();
    EXPECT_EQ(run.picture(), first);
    EXPECT_EQ(run.saved({"zoom"}), "1");
    EXPECT_EQ(run.saved({"translation", "x"}), "0");

    // In the transfer-function window a drag stays the editor's: the camera keeps still.
    run.panel.click("Show TF + ColorChooser");
    run.app.drag(run.centreX(), run.height - 20, run.centreX() + 60, run.height - 30, 1);
    run.app.settle();
    EXPECT_EQ(run.saved({"rotation", "a11"}), "1");
    EXPECT_TRUE(run.app.running());
}

// While the view is dragged it shows cheaper frames; the release brings the full picture, the
// same as a later frame of that view.
TEST(ViewControls, AHeldDragShowsCheaperFramesAndTheReleaseTheFullPicture)
{
    ViewRun run({"-viewcontrols", "on", "-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    run.app.moveTo(run.centreX(), run.centreY());
    run.app.press(1);
    for (int step = 1; step <= 5; ++step)
        run.app.moveTo(run.centreX() + 8 * step, run.centreY() + 3 * step);
    const std::vector<unsigned char> held = run.picture();
    run.app.release(1);
    const std::vector<unsigned char> released = run.picture();
    run.app.click(run.centreX(), run.centreY());   // a click without a move draws the view again
    const std::vector<unsigned char> later = run.picture();
    EXPECT_NE(held, later);
    EXPECT_EQ(released, later);
    EXPECT_TRUE(run.app.running());
}

TEST(ViewControls, WithoutTheSwitchTheViewTakesNoMouseInputAndNoKeys)
{
    ViewRun run({"-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    EXPECT_NE(run.app.output().find(keyboardBlock), std::string::npos);
    EXPECT_EQ(run.app.output().find("Mouse"), std::string::npos);
    const std::vector<unsigned char> first = run.picture();
    run.dragFromCentre(60, 25, 1);
    run.dragFromCentre(0, 40, 3);
    run.dragFromCentre(30, 0, 2);
    run.wheel(4);
    run.pressR();
    EXPECT_EQ(run.picture(), first);
    EXPECT_EQ(run.saved({"rotation", "a11"}), "1");
    EXPECT_EQ(run.saved({"zoom"}), "1");
    EXPECT_TRUE(run.app.running());
}

}   // namespace
