// A 4D NIfTI (written by nibabel) in the viewer with "-viewcontrols on": the console says that
// its volumes are kept and lists the keys, "." shows the next volume as "-volume 2" opens it
// (the same picture, the camera kept), the status line tells which one, and stepping past the
// last comes back to the first picture exactly.
#include "tests/support/moving_marker.h"
#include "tests/system/panel_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SeriesRun {
    AppRun app;
    panel_test::PanelRun panel{app};
    int left = 0;

    explicit SeriesRun(std::vector<std::string> extra)
        : app(arguments(extra), false)
    {
        if (!moving_marker::writeNifti(app.path("moving.nii.gz"), 4))
            return;
        app.start();
        if (!app.waitForOutput("- Entering main loop"))
            return;
        app.settle();
        left = panel.renderLeft();
        panel.click("Volume Rendering");
    }

    static std::vector<std::string> arguments(std::vector<std::string> extra)
    {
        std::vector<std::string> all = {"-viewcontrols", "on", "-datafile", "moving.nii.gz"};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    std::vector<unsigned char> picture() { return panel_test::renderAreaBelowStatus(panel.settledCapture(), left); }

    // The status line's rows: its text, pixel for pixel.
    std::vector<unsigned char> statusLine()
    {
        const Image image = panel.capture();
        std::vector<unsigned char> pixels;
        for (int y = 0; y < 30 && y < image.height; ++y)
            for (int x = left; x < image.width; ++x)
                pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
        return pixels;
    }

    void step(const std::string& key)
    {
        int width = 0, height = 0;
        app.windowSize(width, height);
        app.moveTo(left + (width - left) / 2, height / 2);   // keys go where the pointer is
        app.key(key);
        app.settle();
    }
};

}   // namespace

TEST(VolumeInTime, TheKeysStepThroughTheVolumesAsTheyOpen)
{
    SeriesRun second({"-volume", "2"});
    ASSERT_GT(second.left, 0) << second.app.errors();
    EXPECT_NE(second.app.output().find("- The scan holds 4 volumes, all kept: volume 2 is shown.\n"), std::string::npos);
    EXPECT_TRUE(second.panel.statusShows("moving.nii.gz, volume 2 of 4"));
    second.step("3");   // the view from the left: the camera that a step keeps
    const std::vector<unsigned char> opened = second.picture();
    const std::vector<unsigned char> secondStatus = second.statusLine();

    SeriesRun run({});
    ASSERT_GT(run.left, 0) << run.app.errors();
    EXPECT_NE(run.app.output().find("    [.] [,]              the next, the previous volume in time\n"), std::string::npos);
    EXPECT_TRUE(run.panel.statusShows("moving.nii.gz, volume 1 of 4"));
    run.step("3");
    const std::vector<unsigned char> first = run.picture();
    run.step("period");
    EXPECT_EQ(run.statusLine(), secondStatus);
    const std::vector<unsigned char> stepped = run.picture();
    EXPECT_NE(stepped, first);
    EXPECT_EQ(stepped, opened);
    run.step("comma");
    run.step("comma");
    EXPECT_TRUE(run.panel.statusShows("moving.nii.gz, volume 4 of 4"));
    run.step("period");
    EXPECT_EQ(run.picture(), first);
}
