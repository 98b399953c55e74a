// The render area's split on screen: with the transfer-function window shown it takes the
// lowest 141 rows of a 700-row area, the render view the rest, and screenshots hold both.
#include "tests/support/app_driver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int brightness(const Image& image, int x, int y)
{
    const unsigned char* p = image.pixel(x, y);
    return p[0] + p[1] + p[2];
}

// The first row from the top, at column x, that is not black (searching rows < limit).
int firstLitRow(const Image& image, int x, int limit = 1 << 30)
{
    for (int y = 0; y < std::min(limit, image.height); ++y)
        if (brightness(image, x, y) > 0)
            return y;
    return -1;
}

TEST(AppLayoutOnScreen, TransferFunctionWindowTakesTheLowest141Rows)
{
    std::string demo = std::string(KESTRANE_EXECUTABLE);
    demo = demo.substr(0, demo.rfind("/app/")) + "/demo/demo.dat";   // written by the build
    AppRun app({"-datafile", demo});
    ASSERT_TRUE(app.waitForOutput("save screenshot\n\n"));
    ASSERT_NE(app.output().find("- Gradients computed."), std::string::npos) << "demo volume not loaded";
    ASSERT_TRUE(app.clickControl("Show TF + ColorChooser"));
    app.settle();
    int px = 0, py = 0, panelWidth = 0, ph = 0;
    ASSERT_TRUE(app.panelGeometry(px, py, panelWidth, ph));

    Image window = app.captureWindow();
    ASSERT_EQ(window.height, 700);
    // A column near the left edge of the area: the window's background from row 559 down.
    int column = panelWidth + 3;
    EXPECT_EQ(firstLitRow(window, column), 700 - 141);
    // The status line stays 20 rows below the top, drawn into the render view.
    int textRow = 1 << 30;
    for (int x = panelWidth + 10; x < panelWidth + 40; ++x) {
        int row = firstLitRow(window, x, 100);
        if (row >= 0)
            textRow = std::min(textRow, row);
    }
    EXPECT_GE(textRow, 9);
    EXPECT_LE(textRow, 13);

    app.moveTo(window.width - 20, 300);   // keys go where the pointer is
    app.key("ctrl+g");
    ASSERT_TRUE(app.waitForOutput("- Screenshot saved.\n", 20.0)) << app.errors();
    Image shot = readPng(app.path("Kestrane0000.png"));
    ASSERT_EQ(shot.height, 700);
    ASSERT_EQ(shot.width, window.width - panelWidth);
    EXPECT_EQ(firstLitRow(shot, 3), 700 - 141);
}

}   // namespace
