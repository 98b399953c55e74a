// Reading a volume in the real window with "-viewcontrols on": the slice view shows its edge
// labels and the voxel under the pointer on screen but never in a screenshot; a right drag sets
// the window and "w" gives back the first picture exactly; the standard-view keys turn the 3D
// view and "r" brings back the first. Without the switch the same input changes nothing.
#include "tests/system/demo_head_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ReadingRun : DemoHeadRun {
    int shots = 0;

    explicit ReadingRun(std::vector<std::string> args)
        : DemoHeadRun(args, "[Scan]\nAxes=patient\nWindow Low=-1000\nWindow High=3095\n")
    {
    }

    // The next screenshot, saved with Ctrl+G with the pointer in the render view.
    Image screenshot()
    {
        app.moveTo(centreX(), centreY());
        app.key("ctrl+g");
        char name[32];
        std::snprintf(name, sizeof name, "Kestrane%04d.png", shots++);
        if (!app.waitForOutput(std::string("to '") + name + "' ...\n- Screenshot saved."))
            return Image();
        return readPng(app.path(name));
    }

    void pressAtCentre(const std::string& key)
    {
        app.moveTo(centreX(), centreY());
        app.key(key);
        app.settle();
    }

    // Lit pixels of the screen in a box of the render view (x from the view's left edge).
    int litOnScreen(int x0, int y0, int x1, int y1)
    {
        app.settle();
        return litIn(panel.capture(), left + x0, y0, left + x1, y1);
    }

    static int litIn(const Image& image, int x0, int y0, int x1, int y1)
    {
        int lit = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x)
                lit += image.pixel(x, y)[0] > 40 || image.pixel(x, y)[2] > 40;
        return lit;
    }
};

TEST(ViewReading, TheSliceViewLabelsItsEdgesAndTellsTheVoxelOnScreenOnly)
{
    ReadingRun run({"-viewcontrols", "on", "-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    const int viewWidth = run.width - run.left;
    EXPECT_NE(run.app.output().find("    [W]                  reset the window and level\n"), std::string::npos);
    // The readout's corner (lower left) and the left label's place, left of the slice.
    const int cornerRows[2] = {run.height - 30, run.height - 5};
    const int labelX = viewWidth / 2 - int(0.5 * run.height / 1.4) - 25;
    run.app.moveTo(run.left - 20, run.centreY());   // over the panel: no voxel
    EXPECT_EQ(run.litOnScreen(5, cornerRows[0], 200, cornerRows[1]), 0);
    EXPECT_GT(run.litOnScreen(labelX, run.centreY() - 12, labelX + 20, run.centreY() + 12), 0);
    run.app.moveTo(run.centreX(), run.centreY());
    EXPECT_GT(run.litOnScreen(5, cornerRows[0], 200, cornerRows[1]), 0);

    const Image shot = run.screenshot();
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(ReadingRun::litIn(shot, 5, cornerRows[0], 200, cornerRows[1]), 0);
    EXPECT_EQ(ReadingRun::litIn(shot, labelX, run.centreY() - 12, labelX + 20, run.centreY() + 12), 0);
    EXPECT_TRUE(run.app.running());
}

TEST(ViewReading, ARightDragSetsTheWindowAndWGivesBackTheFirstPicture)
{
    ReadingRun run({"-viewcontrols", "on", "-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    run.panel.typeInto("Nr.:", "20");   // through the middle of the head
    const Image first = run.screenshot();
    run.app.drag(run.centreX(), run.centreY(), run.centreX() - 150, run.centreY() - 60, 3);
    run.app.settle();
    const Image windowed = run.screenshot();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(windowed.rgba, first.rgba);
    run.pressAtCentre("w");
    EXPECT_EQ(run.screenshot().rgba, first.rgba);

    // The same in MIP, where the right drag no longer zooms.
    run.panel.click("Volume Rendering");
    run.panel.click("Rendering");   // opens the rollout of the methods
    run.panel.click("MIP");
    const Image mip = run.screenshot();
    run.app.drag(run.centreX(), run.centreY(), run.centreX() - 150, run.centreY() - 60, 3);
    run.app.settle();
    EXPECT_NE(run.screenshot().rgba, mip.rgba);
    run.pressAtCentre("w");
    EXPECT_EQ(run.screenshot().rgba, mip.rgba);
    EXPECT_TRUE(run.app.running());
}

// CT windows on keys, and the same window typed after "t": the same picture.
TEST(ViewReading, ACtWindowKeyAndItsWidthAndLevelTypedShowTheSamePicture)
{
    ReadingRun run({"-viewcontrols", "on", "-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    EXPECT_NE(run.app.output().find("    [B] [D] [K] [O]      CT windows: brain, subdural, stroke, bone\n"),
        std::string::npos);
    run.panel.typeInto("Nr.:", "20");
    const Image first = run.screenshot();
    run.pressAtCentre("o");
    const Image bone = run.screenshot();
    ASSERT_FALSE(bone.empty());
    EXPECT_NE(bone.rgba, first.rgba);
    run.pressAtCentre("b");
    const Image brain = run.screenshot();
    EXPECT_NE(brain.rgba, bone.rgba);
    run.pressAtCentre("t");
    run.app.type("1800 400");
    run.pressAtCentre("Return");
    EXPECT_EQ(run.screenshot().rgba, bone.rgba);
    // Escape leaves the window as it is; what is typed meanwhile is no key of its own.
    run.pressAtCentre("t");
    run.app.type("80 40 w");
    run.pressAtCentre("Escape");
    EXPECT_EQ(run.screenshot().rgba, bone.rgba);
    run.pressAtCentre("w");
    EXPECT_EQ(run.screenshot().rgba, first.rgba);
}

TEST(ViewReading, StandardViewKeysTurnTheCameraAndRBringsBackTheFirstPicture)
{
    ReadingRun run({"-viewcontrols", "on", "-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    run.panel.click("Volume Rendering");
    const Image first = run.screenshot();
    std::vector<std::vector<unsigned char>> views;
    for (const char* key : {"1", "2", "3", "4", "5", "6"}) {
        run.pressAtCentre(key);
        views.push_back(run.screenshot().rgba);
        EXPECT_NE(views.back(), first.rgba) << key;
    }
    EXPECT_NE(views[0], views[1]);   // anterior and posterior
    EXPECT_NE(views[4], views[5]);   // superior and inferior
    run.pressAtCentre("r");
    EXPECT_EQ(run.screenshot().rgba, first.rgba);
}

TEST(ViewReading, WithoutTheSwitchTheSliceViewTakesNoWindowDragAndNoKeys)
{
    ReadingRun run({"-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    run.panel.typeInto("Nr.:", "20");
    const Image first = run.screenshot();
    run.app.drag(run.centreX(), run.centreY(), run.centreX() - 150, run.centreY() - 60, 3);
    run.pressAtCentre("1");
    run.pressAtCentre("w");
    EXPECT_EQ(run.screenshot().rgba, first.rgba);
    EXPECT_EQ(run.litOnScreen(5, run.height - 30, 200, run.height - 5), 0);
}

}   // namespace
