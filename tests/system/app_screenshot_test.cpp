// Screenshots of the real window: Ctrl+G and the panel's button write the first free
// numbered PNG of exactly the render area, the right way up; the status line at start-up.
#include "tests/support/app_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool isWhite(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// The white pixels of an image region, as a bounding box.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

Box whiteBox(const Image& image, int x0, int y0, int x1, int y1)
{
    Box box;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            if (isWhite(image.pixel(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class Screenshot : public ::testing::Test {
protected:
    // The render area is the window right of the docked panel.
    void renderArea(int& left, int& width, int& height)
    {
        int windowWidth = 0, windowHeight = 0;
        ASSERT_TRUE(app.windowSize(windowWidth, windowHeight));
        int px = 0, py = 0, pw = 0, ph = 0;
        left = app.panelGeometry(px, py, pw, ph) ? pw : 0;
        width = windowWidth - left;
        height = windowHeight;
    }
    // Presses Ctrl+G over the render area and waits for the capture's last line.
    void pressCtrlG(int count)
    {
        app.key("ctrl+g");
        for (int i = 0; i < 100 && countOf(app.output(), "- Screenshot saved.\n") < count; ++i)
            app.settle();
    }
    static int countOf(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    void expectStatusLineAtTopLeft(const Image& image, int left)
    {
        // "Datafile: ..." in Helvetica 12 with its baseline 20 rows below the top edge.
        Box text = whiteBox(image, left, 0, left + 400, 40);
        ASSERT_FALSE(text.empty());
        EXPECT_GE(text.left, left + 10);
        EXPECT_LE(text.left, left + 12);
        EXPECT_GE(text.top, 9);
        EXPECT_LE(text.top, 13);
        EXPECT_GE(text.bottom, 19);
        EXPECT_LE(text.bottom, 23);
        EXPECT_GT(text.right - text.left, 100);   // the whole line, not a stray pixel
        // Nothing else is drawn: no white below the line.
        EXPECT_TRUE(whiteBox(image, left, 40, image.width, image.height).empty());
    }

    AppRun app{{}, false};
};

TEST_F(Screenshot, StartupShowsOnlyTheStatusLineInTheRenderArea)
{
    app.start();
    ASSERT_TRUE(app.running());
    Image window = app.captureWindow();
    ASSERT_FALSE(window.empty());
    int left = 0, width = 0, height = 0;
    renderArea(left, width, height);
    EXPECT_EQ(window.width, left + width);
    EXPECT_EQ(window.height, height);
    expectStatusLineAtTopLeft(window, left);
    const unsigned char* middle = window.pixel(left + width / 2, height / 2);
    EXPECT_EQ(middle[0] + middle[1] + middle[2], 0);   // black render area
}

TEST_F(Screenshot, CtrlGSavesTheRenderAreaAsOnScreenAndPlainGDoesNothing)
{
    app.start();
    app.key("g");
    app.key("G");
    app.settle();
    EXPECT_FALSE(fs::exists(app.path("Kestrane0000.png")));
    EXPECT_EQ(app.output().find("Saving screenshot"), std::string::npos);

    pressCtrlG(1);
    EXPECT_NE(app.output().find("- Saving screenshot to 'Kestrane0000.png' ...\n- Screenshot saved.\n"),
        std::string::npos)
        << app.output() << app.errors();
    Image shot = readPng(app.path("Kestrane0000.png"));
    ASSERT_FALSE(shot.empty());
    int left = 0, width = 0, height = 0;
    renderArea(left, width, height);
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);
    expectStatusLineAtTopLeft(shot, 0);

    // Pixel for pixel what the window shows right of the panel.
    Image window = app.captureWindow();
    ASSERT_EQ(window.width, left + shot.width);
    int differing = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            for (int c = 0; c < 3; ++c)
                differing += shot.pixel(x, y)[c] != window.pixel(left + x, y)[c];
    EXPECT_EQ(differing, 0);

    pressCtrlG(2);
    EXPECT_TRUE(fs::exists(app.path("Kestrane0001.png")));
}

TEST_F(Screenshot, TheFirstFreeNumberIsUsedAndNoFileIsReplaced)
{
    std::ofstream(app.path("Kestrane0001.png")) << "keep";
    app.start();
    pressCtrlG(1);
    EXPECT_TRUE(fs::exists(app.path("Kestrane0000.png")));
    pressCtrlG(2);
    EXPECT_TRUE(fs::exists(app.path("Kestrane0002.png")));
    std::ifstream kept(app.path("Kestrane0001.png"));
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
}

TEST_F(Screenshot, ResizingChangesTheNextCapture)
{
    app.start();
    app.resize(900, 600);
    app.settle();
    int left = 0, width = 0, height = 0;
    renderArea(left, width, height);
    ASSERT_EQ(height, 600);
    int px = 0, py = 0, pw = 0, ph = 0;
    if (app.panelGeometry(px, py, pw, ph)) {
        EXPECT_EQ(ph, 600);   // the panel keeps the full height
    }
    pressCtrlG(1);
    Image shot = readPng(app.path("Kestrane0000.png"));
    EXPECT_EQ(shot.width, 900 - left);
    EXPECT_EQ(shot.height, 600);
    expectStatusLineAtTopLeft(shot, 0);
}

TEST_F(Screenshot, ThePanelButtonSavesTheNextFile)
{
    app.start();
    pressCtrlG(1);
    ControlRect button;
    ASSERT_TRUE(app.findControl("Screenshot", button)) << "no Screenshot button in the panel layout";
    EXPECT_TRUE(button.enabled);
    app.clickControl("Screenshot");
    ASSERT_TRUE(app.waitForFile("Kestrane0001.png"));
    app.settle();
    Image shot = readPng(app.path("Kestrane0001.png"));
    int left = 0, width = 0, height = 0;
    renderArea(left, width, height);
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);
}

}   // namespace
