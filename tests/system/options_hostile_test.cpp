// Hostile options files chosen in the real program's browser: each is refused whole with the
// message in the status line and on the error stream, a second line naming the fault, and the
// picture and the saved state exactly as before. A FIFO does not freeze the program, and a file
// of a wrong kind leaves the volume loaded.
#include "tests/support/options_documents.h"
#include "tests/support/test_files.h"
#include "tests/system/transfer_window_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using panel_test::PanelRun;
using tf_test::TransferWindowMap;

// The faults that once got through (the whole table runs in the loader's own test).
const char* const chosenFaults[] = {"descending_points", "x_minus_50", "x_1e30", "clip_5_and_minus_3",
    "zoom_1e30", "empty_point", "one_point", "not_xml", "truncated"};

std::vector<options_test::HostileOptions> chosenFiles()
{
    std::vector<options_test::HostileOptions> chosen;
    for (const auto& hostile : options_test::hostileOptionsFiles())
        for (const char* label : chosenFaults)
            if (hostile.label == label)
                chosen.push_back(hostile);
    return chosen;
}

std::vector<std::string> lastLines(const std::string& text, size_t count)
{
    std::vector<std::string> lines;
    size_t end = text.size();
    while (lines.size() < count && end > 0) {
        const size_t start = text.rfind('\n', end - 2);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        lines.insert(lines.begin(), text.substr(from, end - 1 - from));
        end = from;
    }
    return lines;
}

class HostileOptionsInTheBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        tf_test::writeSoftBall(app.path("ball.dat"));
        std::filesystem::create_directory(app.path("hostile"));
        std::ofstream(app.path("hostile/case.xml")) << "";   // each case is written here in turn
        ASSERT_EQ(mkfifo(app.path("hostile/fifo.xml").c_str(), 0644), 0);
        std::ofstream(app.path("hostile/notes.txt")) << "not a file of this program\n";
        ASSERT_TRUE(app.startLoaded());
        panel.click("Volume Rendering");
        panel.click("Show TF + ColorChooser");
        panel.click("Enable Lighting (only Compositing)");
        panel.resize(1024, 1000);   // room for the open browser below the other rollouts
        const Image image = panel.capture();
        ASSERT_FALSE(image.empty());
        map = tf_test::mapOf(panel, image);
    }

    // The render view and the plot: everything an options file decides.
    std::vector<unsigned char> picture() { return tf_test::optionsPicture(panel.capture(), map); }

    AppRun app{{"-datafile", "ball.dat"}, false};
    PanelRun panel{app};
    TransferWindowMap map;
};

TEST_F(HostileOptionsInTheBrowser, EachIsRefusedWholeAndChangesNothing)
{
    // A scene that is not the default: zoomed, with a cut.
    ControlRect zoom;
    panel.click("Camera");
    ASSERT_TRUE(app.findControl("Zoom", zoom));
    app.drag(zoom.x + zoom.width / 2, zoom.y + zoom.height / 2, zoom.x + zoom.width / 2,
        zoom.y + zoom.height / 2 - 20);
    app.settle();
    panel.click("Camera");
    panel.click("Clipping");
    panel.typeInto("Value Y-: ", "0.15");
    panel.click("Clipping");
    ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, "before.xml", "before.xml"));
    const std::string before = readFile(app.path("before.xml"));
    ASSERT_NE(before.find("<y>0.15</y>"), std::string::npos);
    const std::vector<unsigned char> shown = picture();

    panel.click("Rendering");   // closed, so that the browser is in reach
    panel.click("File Browser");
    ASSERT_TRUE(panel.listed("hostile/"));
    panel.click("hostile/");
    for (const auto& hostile : chosenFiles()) {
        SCOPED_TRACE(hostile.label);
        // One name for all, so that it is always in the browser's view.
        std::ofstream(app.path("hostile/case.xml"), std::ios::binary) << hostile.content;
        ASSERT_TRUE(panel.listed("case.xml"));
        panel.click("case.xml");
        ASSERT_TRUE(app.waitForError(hostile.detail + "\n", 10.0)) << app.errors();
        const std::vector<std::string> lines = lastLines(app.errors(), 2);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "+ " + hostile.message);
        EXPECT_EQ(lines[1].rfind("+ ", 0), 0u);
        EXPECT_TRUE(panel.statusShows("Error! Could not load the options: " + hostile.message))
            << panel.statusRight();
        EXPECT_TRUE(picture() == shown);
    }

    // A FIFO is refused at once; the program goes on.
    panel.click("fifo.xml");
    ASSERT_TRUE(app.waitForError("+ 'fifo.xml' is not a regular file (a FIFO)\n", 10.0)) << app.errors();
    EXPECT_TRUE(picture() == shown);

    // A wrong kind only says so: the volume stays loaded and its options can be saved.
    panel.click("notes.txt");
    EXPECT_TRUE(panel.statusShows("Error! Only dat-files and xml-files are permitted."));
    EXPECT_TRUE(picture() == shown);
    ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, "hostile/after.xml", "after.xml"));
    EXPECT_EQ(readFile(app.path("hostile/after.xml")), before) << "the state changed";
    EXPECT_EQ(app.errors().find("OpenGL Error"), std::string::npos) << app.errors();
    EXPECT_TRUE(app.running());
}

}   // namespace
