/*
 * Covers two parts of the panel without a window or an ImGui context: turning GLUT callbacks into
 * batches of events, one batch a frame, and writing the control layout as text. The queue tests
 * push a whole burst first and then drain it with takeFrame; in them a batch ends at the first
 * button or key transition, so a press and its release never share a frame.
 */
#include "panel/panel_input.h"
#include "panel/panel_layout.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <GL/freeglut.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TEST(PanelInputQueue, PressAndReleaseDeliveredTogetherReachSeparateFrames)
{
    PanelInputQueue queue;
    queue.pushGlutMotion(10, 20);
    queue.pushGlutMotion(12, 22);
    queue.pushGlutMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 12, 22, 0);
    queue.pushGlutMouse(GLUT_LEFT_BUTTON, GLUT_UP, 12, 22, 0);

    std::vector<PanelEvent> first = queue.takeFrame();
    ASSERT_EQ(first.size(), 3u);   // the moves travel with the press
    EXPECT_EQ(first.back().kind, PanelEvent::Button);
    EXPECT_TRUE(first.back().down);
    std::vector<PanelEvent> second = queue.takeFrame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FALSE(second[0].down);
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(queue.takeFrame().empty());
}

TEST(PanelInputQueue, ButtonsWheelAndKeysMapToImGuiTerms)
{
    PanelInputQueue queue;
    queue.pushGlutMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 1, 1, GLUT_ACTIVE_SHIFT);
    // freeglut reports the wheel as buttons 3 and 4, and a press of 3 is one notch up: the +1.0
    // below.
    queue.pushGlutMouse(3, GLUT_DOWN, 1, 1, 0);
    queue.pushGlutMouse(3, GLUT_UP, 1, 1, 0);   // wheel releases carry nothing
    queue.pushGlutKeyboard('7', 0);
    // Ctrl with a letter arrives as a control code, 1 for A, so the key expected below is 1 + 64 =
    // 65, 'A'.
    queue.pushGlutKeyboard(1, GLUT_ACTIVE_CTRL);   // Ctrl+A
    queue.pushGlutSpecial(GLUT_KEY_LEFT, 0);

    std::vector<PanelEvent> f = queue.takeFrame();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].code, 1);   // ImGui's right button
    EXPECT_TRUE(f[0].shift);
    f = queue.takeFrame();   // wheel and the typed character travel with the key press
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].kind, PanelEvent::Wheel);
    EXPECT_FLOAT_EQ(f[0].wheel, 1.0f);
    EXPECT_EQ(f[1].kind, PanelEvent::Char);
    EXPECT_EQ(f[1].code, '7');
    EXPECT_EQ(f[2].kind, PanelEvent::Key);
    EXPECT_TRUE(f[2].down);
    f = queue.takeFrame();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_FALSE(f[0].down);
    f = queue.takeFrame();   // Ctrl+A: no character, key 'A' with ctrl
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].code, 'A');
    EXPECT_TRUE(f[0].ctrl);
    // Drops the release of 'A', so that the next batch is the press of the arrow key.
    queue.takeFrame();
    f = queue.takeFrame();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].code, panelSpecialKeyBase + GLUT_KEY_LEFT);
    EXPECT_EQ(panelKeyIndex(8, true), 8);   // Backspace stays Backspace
    EXPECT_EQ(panelKeyIndex('q', false), 'Q');
}

TEST(PanelLayoutFile, LinesAreTabSeparatedWithASafeLabel)
{
    LayoutEntry entry{31, true, 8, 597, 78, 19, "Screenshot"};
    EXPECT_EQ(layoutLine(entry), "31\t1\t8\t597\t78\t19\tScreenshot");
    // A raw tab would add a column and a newline would split the record, so each becomes one
    // space; next to the space already in the label, the tab leaves two.
    LayoutEntry odd{0, false, 1, 2, 3, 4, "Value X+: \tx\ny"};
    EXPECT_EQ(layoutLine(odd), "0\t0\t1\t2\t3\t4\tValue X+:  x y");
    EXPECT_EQ(layoutText(7, {entry}), "frame 7\n31\t1\t8\t597\t78\t19\tScreenshot\n");
}

TEST(PanelLayoutFile, WriteReplacesTheFileAndLeavesNoTemporary)
{
    namespace fs = std::filesystem;
    TempFolder dir("kestrane_panel_layout");
    std::string path = (dir / "layout.txt").string();
    ASSERT_TRUE(writeLayoutFile(path, "frame 1\n"));
    ASSERT_TRUE(writeLayoutFile(path, "frame 2\n"));
    EXPECT_EQ(readFile(path), "frame 2\n");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // The folder does not exist: the write reports failure instead of creating it.
    EXPECT_FALSE(writeLayoutFile((dir / "missing" / "layout.txt").string(), "frame 3\n"));
}
