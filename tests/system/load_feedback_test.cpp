// While a large volume loads, the render area shows the load's steps as the console reports
// them, redrawn as they change, although the program answers no events until the load ends;
// the console output of the load stays exactly as it was.
#include "tests/system/panel_test_support.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace {

using panel_test::PanelRun;

std::string percentReports(const std::string& step, int slices)
{
    std::string text;
    for (int z = 0; z < slices; ++z)
        text += "\r- " + step + " (" + std::to_string(100 * z / (slices - 1)) + "%) ...";
    return text;
}

// The console's load output: the file, its normalisation, the light line the new renderer
// objects print, and the gradients.
void expectUnchangedConsole(const std::string& out, const std::string& name, int slices)
{
    const std::string head = "- Loading file '" + name + "' ... \n- File loaded.\n" +
        percentReports("Preparing data", slices) + "\n- Data prepared.\n";
    const std::string tail = percentReports("Computing gradients", slices) + "\n- Gradients computed.\n";
    const size_t start = out.find(head);
    ASSERT_NE(start, std::string::npos) << out.substr(0, 400);
    const size_t gradients = out.find("\r- Computing gradients", start);
    ASSERT_NE(gradients, std::string::npos);
    const std::string between = out.substr(start + head.size(), gradients - start - head.size());
    EXPECT_EQ(between.find('\r'), std::string::npos) << between;
    EXPECT_EQ(between.find('\n'), between.size() - 1) << between;   // one line
    EXPECT_EQ(out.compare(gradients, tail.size(), tail), 0) << out.substr(gradients, 200);
}

TEST(LoadFeedback, ProgressIsDrawnInTheWindowWhileALargeVolumeLoads)
{
    AppRun app({}, false);
    app.useLiveScreen();
    // Large enough that the load, spread over the cores, lasts several progress pictures.
    const int size = 512;
    ASSERT_TRUE(writeShapeFile(app.path("big.dat"), VolumeShape::Ball, size, size, size));
    app.start();
    PanelRun panel{app};
    const int left = panel.renderLeft();
    ASSERT_GT(left, 0);
    ASSERT_FALSE(app.liveScreen().empty());

    // The lines under the first one: empty without data, full of text while loading.
    auto progressRows = [&](const Image& screen) {
        std::string rows;
        for (int y = 25; y < 140; ++y)
            for (int x = left; x < left + 400; ++x)
                rows += panel_test::isWhite(screen.pixel(x, y)) ? '#' : '.';
        return rows;
    };
    auto litPixels = [](const std::string& rows) { return std::count(rows.begin(), rows.end(), '#'); };
    ASSERT_EQ(litPixels(progressRows(app.liveScreen())), 0);

    ASSERT_TRUE(app.clickControl("big.dat"));   // no settling: the load starts at once
    std::set<std::string> pictures;   // distinct progress pictures seen before the load ended
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const Image screen = app.liveScreen();
        // Read after the screen: a picture taken while this was not yet printed was taken
        // before the load ended.
        const bool ended = app.output().find("- Gradients computed.") != std::string::npos;
        if (ended || std::chrono::steady_clock::now() > deadline || !app.running())
            break;
        const std::string rows = progressRows(screen);
        if (litPixels(rows) > 50)
            pictures.insert(rows);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(pictures.size(), 2u) << "the load's steps were not drawn while it ran";
    ASSERT_TRUE(app.waitForOutput("- Gradients computed."));
    expectUnchangedConsole(app.output(), "big.dat", size);

    // Once loaded, the view is drawn as always: the status line names the file.
    app.settle();
    EXPECT_TRUE(panel.statusShows("big.dat"));
}

}   // namespace
