// A scan converted by kestrane-import, opened in the real viewer: it loads, and each slice
// direction shows the head upright (head at the top, the face at the top of the axial view,
// the patient's right on the screen's left, the face to the left in the sagittal view).
#include "tests/system/panel_test_support.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using panel_test::PanelRun;

constexpr int edge = 24;

// NIfTI axes (RAS): i to the patient's right, j to the front, k to the top of the head. Each
// half of the head adds its own brightness: top 1000, front 500, right 250, over a base of 1000.
ScanFile quadrantScan()
{
    ScanFile scan;
    scan.type = SampleType::Int16;
    scan.size = {edge, edge, edge, 1};
    for (int k = 0; k < edge; ++k)
        for (int j = 0; j < edge; ++j)
            for (int i = 0; i < edge; ++i)
                scan.values.push_back(
                    1000 + 1000 * (k >= edge / 2) + 500 * (j >= edge / 2) + 250 * (i >= edge / 2));
    return scan;
}

// The mean red of the four quarters of the slice quad, which is found as the lit pixels below
// the status line: top left, top right, bottom left, bottom right.
struct Quarters {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    double top() const { return (topLeft + topRight) / 2; }
    double bottom() const { return (bottomLeft + bottomRight) / 2; }
    double left() const { return (topLeft + bottomLeft) / 2; }
    double right() const { return (topRight + bottomRight) / 2; }
};

Quarters quartersOf(const Image& image, int renderLeft)
{
    int x0 = image.width, x1 = -1, y0 = image.height, y1 = -1;
    for (int y = 30; y < image.height; ++y)
        for (int x = renderLeft; x < image.width; ++x)
            if (image.pixel(x, y)[0] > 20) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    Quarters q;
    if (x1 - x0 < 40 || y1 - y0 < 40)
        return q;
    // The middle of each quarter, clear of the edges where the texture blends the halves.
    auto mean = [&](int fx, int fy) {
        const int cx = x0 + (x1 - x0) * (1 + 2 * fx) / 4, cy = y0 + (y1 - y0) * (1 + 2 * fy) / 4;
        double sum = 0;
        int n = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x, ++n)
                sum += image.pixel(x, y)[0];
        return sum / n;
    };
    q.topLeft = mean(0, 0);
    q.topRight = mean(1, 0);
    q.bottomLeft = mean(0, 1);
    q.bottomRight = mean(1, 1);
    return q;
}

class ConvertedScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeNiftiFile(app.path("scan.nii"), quadrantScan());
        const std::string command = "'" KESTRANE_IMPORT_EXECUTABLE "' '" + app.path("scan.nii") + "' '" +
            app.path("head.dat") + "' --window 0 4000 >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(app.startLoaded());
    }

    // 255 / 4000 of a stored step: the grey difference that step makes on the screen.
    static double grey(double stored) { return stored * 255.0 / 4000.0; }

    AppRun app{{"-datafile", "head.dat"}, false};
    PanelRun panel{app};
};

TEST_F(ConvertedScan, LoadsAndEverySliceDirectionShowsTheHeadUpright)
{
    EXPECT_EQ(app.errors(), "");
    EXPECT_TRUE(panel.listed("Choose X-Slice [1...24]"));
    struct View {
        const char* direction;
        double topOverBottom;   // stored brightness that the top half has over the bottom half
        double leftOverRight;
    } const views[] = {
        {"X-Direction", 1000, 500},   // sagittal: head up, face left
        {"Y-Direction", 1000, 250},   // coronal: head up, patient's right on the left
        {"Z-Direction", 500, 250},    // axial: face up, patient's right on the left
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.direction);
        panel.click(view.direction);
        panel.typeInto("Nr.:", "6");
        const Quarters q = quartersOf(panel.capture(), panel.renderLeft());
        EXPECT_NEAR(q.top() - q.bottom(), grey(view.topOverBottom), 4.0);
        EXPECT_NEAR(q.left() - q.right(), grey(view.leftOverRight), 4.0);
    }
}

}   // namespace
