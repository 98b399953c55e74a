// The render area's split, the projection extents and the pointer mapping into the
// transfer-function window.
#include "scene/view_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(AppLayout, TransferFunctionWindowTakesTheLowerRowsOfA700RowArea)
{
    RenderViewLayout view = renderViewLayout(180, 0, 844, 700, true);
    EXPECT_EQ(view.view.x, 180);
    EXPECT_EQ(view.view.y, 141);
    EXPECT_EQ(view.view.width, 844);
    EXPECT_EQ(view.view.height, 560);   // rows 141..700, the top one cut off by the window
    ViewportRect tf = transferFunctionViewport(180, 0, 844, 700);
    EXPECT_EQ(tf.y, 0);
    EXPECT_EQ(tf.height, 141);   // rows 0..140
    EXPECT_EQ(tf.y + tf.height, view.view.y);
    // The status line sits 21 rows below the view's top.
    EXPECT_EQ(view.statusTop, 560);
    EXPECT_EQ(static_cast<int>(view.statusTop - view.statusLine * 20), 539);
    EXPECT_FLOAT_EQ(view.aspect, 844.0f / 560.0f);
}

TEST(AppLayout, WithoutTransferFunctionWindowTheViewIsTheWholeArea)
{
    RenderViewLayout view = renderViewLayout(180, 0, 844, 700, false);
    EXPECT_EQ(view.view.x, 180);
    EXPECT_EQ(view.view.y, 0);
    EXPECT_EQ(view.view.width, 844);
    EXPECT_EQ(view.view.height, 700);
    EXPECT_TRUE(view.statusShown);
    EXPECT_EQ(static_cast<int>(view.statusTop - view.statusLine * 20), 680);
}

TEST(AppLayout, AViewWithoutRowsShowsNoStatusLineAndKeepsAFiniteAspect)
{
    RenderViewLayout view = renderViewLayout(180, 0, 844, 1, true);
    EXPECT_EQ(view.view.height, 0);
    EXPECT_FALSE(view.statusShown);
    EXPECT_FLOAT_EQ(view.aspect, 1.0f);
    EXPECT_FLOAT_EQ(renderViewLayout(180, 0, 0, 0, false).aspect, 1.0f);
    // Two rows give a one-row view with line ratio 2.
    RenderViewLayout tiny = renderViewLayout(0, 0, 10, 2, true);
    EXPECT_EQ(tiny.view.height, 1);
    EXPECT_DOUBLE_EQ(tiny.statusLine, 2 * 1.05);
}

TEST(AppLayout, VisibleExtentIs1Point4UnitsAcrossTheNarrowerSide)
{
    struct Case {
        float aspect;
        float width, height;
    };
    const Case cases[] = {{1.0f, 1.4f, 1.4f}, {2.0f, 2.8f, 1.4f},
        {844.0f / 700.0f, 1.4f * 844.0f / 700.0f, 1.4f}, {0.5f, 1.4f, 2.8f}, {0.25f, 1.4f, 5.6f}};
    for (const Case& c : cases) {
        ProjectionExtent e = projectionExtent(c.aspect);
        EXPECT_FLOAT_EQ(e.right - e.left, c.width) << c.aspect;
        EXPECT_FLOAT_EQ(e.top - e.bottom, c.height) << c.aspect;
        EXPECT_FLOAT_EQ(e.left, -e.right);
        EXPECT_FLOAT_EQ(e.bottom, -e.top);
    }
    EXPECT_EQ(projectionExtent(1.0f).top, 0.7f);   // the single-precision constant
}

TEST(AppLayout, PointerMapsIntoTransferFunctionUnitsFromItsLowerLeftCorner)
{
    TransferFunctionPoint p;
    // Area 800 x 700 right of a 200-pixel panel; the window 141 rows high, 4 x 1 units.
    ASSERT_TRUE(mapToTransferFunction(200, 700, 200, 800, 700, 141, 4.0f, 1.0f, p));
    EXPECT_FLOAT_EQ(p.u, 0.0f);
    EXPECT_FLOAT_EQ(p.v, 0.0f);
    ASSERT_TRUE(mapToTransferFunction(600, 700 - 141, 200, 800, 700, 141, 4.0f, 1.0f, p));
    EXPECT_FLOAT_EQ(p.u, 2.0f);
    EXPECT_FLOAT_EQ(p.v, 1.0f);
    // Below the window's bottom edge the distance is still positive.
    ASSERT_TRUE(mapToTransferFunction(1000, 710, 200, 800, 700, 141, 4.0f, 1.0f, p));
    EXPECT_FLOAT_EQ(p.u, 4.0f);
    EXPECT_FLOAT_EQ(p.v, 10.0f / 141.0f);
}

TEST(AppLayout, NoMappingBeforeTheTransferFunctionWindowHasASize)
{
    TransferFunctionPoint p;
    p.u = p.v = -7.0f;
    EXPECT_FALSE(mapToTransferFunction(300, 650, 200, 800, 700, 0, 0.0f, 0.0f, p));
    EXPECT_FALSE(mapToTransferFunction(300, 650, 200, 0, 700, 141, 4.0f, 1.0f, p));
    EXPECT_FLOAT_EQ(p.u, -7.0f);
}

}   // namespace
