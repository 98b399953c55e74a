// Choosing files in the panel's browser and saving options, as a user would: the messages in
// the status line, what a wrong choice leaves behind, and a save before any data.
#include "tests/system/panel_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using panel_test::PanelRun;

const std::string noData = "Error! No data file loaded.";
const std::string wrongType = "Error! Only dat-files and xml-files are permitted.";
const std::string nothingSaved = "Error! Nothing saved, because no data file is loaded.";

TEST(PanelFiles, WrongChoicesOnlyChangeTheStatusLine)
{
    AppRun app({}, false);
    panel_test::writeVolume(app.path("cube.dat"), 16, 16, 16, [](int x, int, int) { return x / 15.0; });
    for (const char* name : {"volume.Dat", "abc", "opts.xml"})
        std::ofstream(app.path(name)) << "<?xml version=\"1.0\"?>\n";
    app.start();
    PanelRun panel{app};
    ASSERT_TRUE(panel_test::fontLooksRight());
    ASSERT_TRUE(panel.statusShows("no data file specified")) << panel.statusRight();

    // Before any volume: an options file, a mixed-case extension, a three-character name.
    struct Choice {
        const char* file;
        const std::string& message;
    } const choices[] = {
        {"opts.xml", noData}, {"volume.Dat", wrongType}, {"opts.xml", noData}, {"abc", wrongType}};
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.file);
        panel.click(choice.file);
        EXPECT_TRUE(panel.statusShows(choice.message)) << panel.statusRight();
        EXPECT_EQ(panel.availability("Slicing"), 0);    // nothing else changed
        EXPECT_EQ(panel.availability("opts.xml"), 1);   // the browser stays open
    }

    panel.click("cube.dat");
    ASSERT_TRUE(app.waitForOutput("- Gradients computed."));
    app.settle();
    EXPECT_TRUE(panel.statusShows("cube.dat"));

    // With data, a wrong type only reports: the volume stays loaded, and its options can still
    // be saved and loaded.
    panel.click("Volume Rendering");
    panel.click("File Browser");
    const Image before = panel.capture();
    panel.click("volume.Dat");
    EXPECT_TRUE(panel.statusShows(wrongType));
    EXPECT_EQ(panel.availability("Light Source"), 1);
    EXPECT_EQ(panel.availability("Show axis"), 1);
    const Image after = panel.capture();
    EXPECT_EQ(panel_test::renderAreaBelowStatus(after, panel.renderLeft()),
        panel_test::renderAreaBelowStatus(before, panel.renderLeft()));

    panel.click("Save");
    panel.click("Save Options");
    EXPECT_TRUE(app.waitForOutput("blah2"));
    EXPECT_TRUE(std::filesystem::exists(app.path("options.xml")));
    EXPECT_EQ(panel.availability("Save Options"), -1);   // the rollout closes after a save
    panel.click("opts.xml");                             // a declaration and nothing else
    EXPECT_TRUE(panel.statusShows(
        "Error! Could not load the options: error while loading the xml config file: file not found"))
        << panel.statusRight();
    EXPECT_TRUE(
        app.waitForError("+ error while loading the xml config file: file not found\n+ 'opts.xml' ends "
                         "before its root element is closed\n"))
        << app.errors();
    EXPECT_TRUE(app.running());
}

// A folder fuller than the list: scrolled down, then entering another full folder shows that
// folder from its top, under a line naming it.
TEST(PanelFiles, EnteredFolderIsListedFromItsTopUnderItsName)
{
    AppRun app({}, false);
    auto numbered = [](const char* prefix, int i) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%02d", prefix, i);
        return std::string(name);
    };
    for (int i = 0; i < 30; ++i)
        std::filesystem::create_directory(app.path(numbered("d", i)));
    for (int i = 0; i < 30; ++i)
        std::ofstream(app.path("d25/" + numbered("f", i) + ".dat")) << "x";
    app.start();
    PanelRun panel{app};
    ControlRect first;
    ASSERT_TRUE(app.findControl("d00/", first));
    EXPECT_FALSE(panel.listed("d25/"));   // the list shows fewer rows than the folder has

    // The wheel over the list scrolls it until d25/ shows.
    for (int turn = 0; turn < 20 && !panel.listed("d25/"); ++turn) {
        app.click(first.x + first.width / 2, first.y + first.height, 5);
        app.settle();
    }
    ASSERT_TRUE(panel.listed("d25/"));
    EXPECT_FALSE(panel.listed("d00/"));
    panel.click("d25/");
    app.settle();

    EXPECT_TRUE(panel.listed("../"));
    EXPECT_TRUE(panel.listed("f00.dat"));
    EXPECT_TRUE(panel.listed("f01.dat"));
    EXPECT_FALSE(panel.listed("f29.dat"));
    // The folder line names the listed folder; a long path keeps its end.
    bool named = false;
    for (const ControlRect& c : app.controls())
        if (c.label.size() >= 4 && c.label.compare(c.label.size() - 4, 4, "/d25") == 0)
            named = true;
    EXPECT_TRUE(named);
}

}   // namespace
