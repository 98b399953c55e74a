// Scans chosen in the real program: an NRRD header whose field smashed the stack of Teem's error
// report is refused with its reason while the earlier volume stays on screen and the program
// runs on; a good scan then loads from the browser and from the command line alike. A DICOM
// folder opens with a Ctrl+click (a plain click enters it), and after a scan the options and
// the screenshot are saved as after a volume.
#include "tests/system/panel_test_support.h"
#include "tests/system/transfer_window_support.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <cmath>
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
    ASSERT_TRUE(app.startLoaded());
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

TEST(ScansInTheBrowser, ACtrlClickOpensADicomFolderAndItsOptionsAndScreenshotAreSaved)
{
    AppRun app{{"-datafile", "ball.dat"}, false};
    PanelRun panel{app};
    tf_test::writeSoftBall(app.path("ball.dat"));
    writeDicomSeries(
        app.path("series"), makeHeadScan(24, 28, 12, {1.0, 1.0, 2.0}), {3, 0, 11, 5, 1, 2, 4, 6, 7, 8, 9, 10});
    ASSERT_TRUE(app.startLoaded());
    panel.resize(1024, 1000);
    panel.click("File Browser");
    ASSERT_TRUE(panel.listed("series/"));
    app.holdKey("ctrl", true);
    app.clickControl("series/");
    app.holdKey("ctrl", false);
    ASSERT_TRUE(app.waitForOutput("- DICOM, ", 20.0)) << app.output();
    ASSERT_TRUE(app.waitForOutput("- Loading file 'series/' ... ", 20.0)) << app.output();
    auto loaded = [&] {
        const std::string out = app.output();
        return out.find("- Gradients computed.", out.find("- Loading file 'series/'")) != std::string::npos;
    };
    for (int attempt = 0; attempt < 100 && !loaded(); ++attempt)
        app.settle();
    ASSERT_TRUE(loaded()) << app.output();
    EXPECT_TRUE(panel.statusShows("series/")) << panel.statusRight();

    panel.click("Volume Rendering");
    ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, "options.xml"));
    EXPECT_TRUE(tf_test::readOptions(app.path("options.xml")) != nullptr);
    app.moveTo(1000, 500);   // keys reach the view only under the pointer
    app.key("ctrl+g");
    ASSERT_TRUE(app.waitForFile("Kestrane0000.png", 10.0));
    EXPECT_TRUE(app.running());
}

// A slow read (the reader's child made to wait by the test hook) leaves the window live: the
// panel keeps drawing frames, the status line shows the read, the earlier volume stays on
// screen, and Esc cancels the read without changing anything.
TEST(ScansInTheBrowser, ASlowReadKeepsTheWindowDrawingAndEscCancelsIt)
{
    AppRun app{{"-datafile", "ball.dat"}, false};
    app.setEnvironment("KESTRANE_TEST_READER_HOOK", "wait:60");
    PanelRun panel{app};
    tf_test::writeSoftBall(app.path("ball.dat"));
    writeNrrdFile(app.path("head.nrrd"), makeHeadScan(32, 40, 24, {1.0, 1.0, 2.0}), true);
    ASSERT_TRUE(app.startLoaded());
    panel.resize(1024, 1000);
    panel.click("File Browser");
    ASSERT_TRUE(panel.listed("head.nrrd"));
    const std::vector<unsigned char> shown = renderAreaBelowStatus(panel.capture(), panel.renderLeft());
    ASSERT_TRUE(panel.statusShows("ball.dat")) << panel.statusRight();
    panel.click("head.nrrd");
    ASSERT_TRUE(app.waitForOutput("- Reading 'head.nrrd' ...", 10.0)) << app.output();
    const int framesBefore = app.panelFrame();
    for (int i = 0; i < 10; ++i)
        app.settle();
    EXPECT_GE(app.panelFrame() - framesBefore, 5) << "the panel stopped drawing while the scan was read";
    EXPECT_FALSE(panel.statusShows("ball.dat")) << "the status line does not show the read";
    EXPECT_TRUE(renderAreaBelowStatus(panel.capture(), panel.renderLeft()) == shown);

    app.moveTo(1000, 500);   // keys reach the view only under the pointer
    app.key("Escape");
    ASSERT_TRUE(app.waitForOutput("- Reading 'head.nrrd' cancelled: the volume on screen stays.", 10.0)) << app.output();
    app.settle();
    EXPECT_TRUE(panel.statusShows("ball.dat")) << panel.statusRight();
    EXPECT_TRUE(renderAreaBelowStatus(panel.capture(), panel.renderLeft()) == shown);
    EXPECT_EQ(app.output().find("- NRRD, "), std::string::npos) << app.output();
    EXPECT_TRUE(app.running());
}

// An oblique scan is said on the status line, and a DICOM file given alone with a series
// number opens as -datafile would.
TEST(ScansOnTheCommandLine, AnObliqueSeriesIsSaidOnTheStatusLine)
{
    AppRun app{{"-series", "2", "export"}, false};
    PanelRun panel{app};
    ScanFile oblique = makeHeadScan(24, 28, 12, {1.0, 1.0, 2.0});
    const double a = 30 * M_PI / 180.0;
    oblique.direction = {{{std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
    writeDicomImages(app.path("export/a"), makeHeadScan(24, 28, 14, {1.0, 1.0, 2.0}), {});
    writeDicomImages(app.path("export/b"), oblique, {});
    ASSERT_TRUE(app.startLoaded()) << app.output() << app.errors();
    EXPECT_NE(app.output().find("- Series 2 is read (as chosen; -series N in the viewer or --series N in "
                                  "kestrane-import chooses another).\n"), std::string::npos)
        << app.output();
    app.settle();
    EXPECT_TRUE(panel.statusShows("export, oblique by 30 degrees: shown in the scan's own axes")) << panel.statusRight();
}

}   // namespace
