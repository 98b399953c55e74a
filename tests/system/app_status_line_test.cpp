// The status line before any data: wherever the window is resized to, the frames that follow
// draw "Datafile: no data file specified" 10 pixels right of the render area's left edge with
// its baseline 20 rows below the top, and the panel reaches the new bottom row.
#include "tests/system/panel_test_support.h"

#include <gtest/gtest.h>

namespace {

using panel_test::PanelRun;

struct Size {
    int width, height;
};

// The topmost and leftmost white pixel right of the panel.
void whiteCorner(const Image& image, int left, int& top, int& firstColumn, int& lit)
{
    top = 1 << 30;
    firstColumn = 1 << 30;
    lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = left; x < image.width; ++x)
            if (panel_test::isWhite(image.pixel(x, y))) {
                top = std::min(top, y);
                firstColumn = std::min(firstColumn, x);
                ++lit;
            }
}

TEST(AppStatusLine, FollowsEveryResizeBeforeAnyData)
{
    AppRun app;
    ASSERT_TRUE(app.running());
    ASSERT_TRUE(panel_test::fontLooksRight());
    PanelRun panel{app};
    const int left = panel.renderLeft();
    ASSERT_GT(left, 0);
    // Taller and shorter, wider and narrower, the screen's size, and back to the start.
    for (Size size : {Size{1024, 1000}, Size{900, 600}, Size{1280, 1024}, Size{600, 300}, Size{1024, 700}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        panel.resize(size.width, size.height);
        Image image = panel.capture();
        ASSERT_EQ(image.width, size.width);
        ASSERT_EQ(image.height, size.height);
        EXPECT_TRUE(panel_test::statusLineShows(image, left, "no data file specified"))
            << panel_test::statusLineRight(image, left);
        int top = 0, firstColumn = 0, lit = 0;
        whiteCorner(image, left, top, firstColumn, lit);
        ASSERT_GT(lit, 0);
        EXPECT_GE(top, 9);   // cap height of Helvetica 12 above a baseline at row 20
        EXPECT_LE(top, 13);
        EXPECT_GE(firstColumn, left + 10);
        EXPECT_LE(firstColumn, left + 12);
        // The panel is drawn down to the new bottom row as well.
        const unsigned char* panelBottom = image.pixel(left / 2, size.height - 2);
        EXPECT_GT(panelBottom[0] + panelBottom[1] + panelBottom[2], 300);
    }
}

}   // namespace
