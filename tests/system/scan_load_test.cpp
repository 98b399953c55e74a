// Scans chosen in the real program: an NRRD header whose field smashed the stack of Teem's error
// report is refused with its reason while the earlier volume stays on screen and the program
// runs on; a good scan then loads from the browser and from the command line alike.
#include "tests/system/panel_test_support.h"
#include "tests/system/transfer_window_support.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using panel_test::PanelRun;
using panel_test::renderAreaBelowStatus;

TEST(ScansInTheBrowser, AScanThatBrokeItsLibraryLeavesTheEarlierVolume)
{
    AppRun app{{"-datafile", "ball.dat"}, false};
    PanelRun panel{app};
    tf_test::writeSoftBall(app.path("ball.dat"));
    std::ofstream(app.path("smash.nrrd")) << "NRRD0004\ntype: " << std::string(1100, '0') << "\n\n";
    writeNrrdFile(app.path("head.nrrd"), makeHeadScan(32, 40, 24, {1.0, 1.0, 2.0}), true);
    app.start();
    ASSERT_TRUE(app.waitForOutput("- Gradients computed."));
    app.settle();
    panel.resize(1024, 1000);   // room for the open browser below the other rollouts
    panel.click("File Browser");
    const std::vector<unsigned char> shown = renderAreaBelowStatus(panel.capture(), panel.renderLeft());
    ASSERT_TRUE(panel.listed("smash.nrrd"));
    panel.click("smash.nrrd");
    const std::string reason =
        "The NRRD header of 'smash.nrrd' has a line of 1106 characters (at most 255 are read): "
        "'type: 0000000000000000000000000000000000...'.";
    ASSERT_TRUE(app.waitForError("+ Error loading file.\n+ " + reason + "\n", 20.0)) << app.errors();
    EXPECT_TRUE(renderAreaBelowStatus(panel.capture(), panel.renderLeft()) == shown);
    EXPECT_TRUE(app.running());

    panel.click("head.nrrd");
    ASSERT_TRUE(app.waitForOutput("- NRRD, int16, 32 x 40 x 24 samples of 1 x 1 x 2.", 20.0)) << app.output();
    ASSERT_TRUE(app.waitForOutput("- Loading file 'head.nrrd' ... ", 20.0)) << app.output();
    app.settle();
    EXPECT_TRUE(panel.statusShows("head.nrrd")) << panel.statusRight();
    EXPECT_FALSE(renderAreaBelowStatus(panel.capture(), panel.renderLeft()) == shown);
    EXPECT_TRUE(app.running());
}

}   // namespace
