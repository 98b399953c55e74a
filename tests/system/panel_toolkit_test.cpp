// The docked panel in the real window: every top-level control after start-up with only the
// file browser and "Screenshot" usable, clicks from xdotool reaching the file browser, and
// the panel keeping the full height (and scrolling) when the window is resized.
#include "tests/support/app_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool listed(AppRun& app, const std::string& label)
{
    ControlRect c;
    return app.findControl(label, c);
}

// The panel's plain background: light grey, as ImGui's light style draws it.
bool isPanelBackground(const unsigned char* p)
{
    return p[0] > 225 && p[0] < 250 && p[0] == p[1] && p[1] == p[2];
}

class PanelToolkit : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(app.path("inner"));
        std::ofstream(app.path("inner") + "/deep.txt") << "x";
        app.start();
        ASSERT_TRUE(app.running());
    }
    AppRun app{{}, false};
};

}   // namespace

TEST_F(PanelToolkit, StartsWithEveryTopLevelControlAndOnlyBrowserAndScreenshotUsable)
{
    const std::vector<std::string> order = {"Slicing", "Volume Rendering", "Modi", "Slicing",
        "Show TF + ColorChooser", "Transfer Function", "Trilinear", "Nearest Neighbour", "Interpolation",
        "Light Source", "Camera", "Rendering", "Clipping", "Save", "Show axis",
        "Enable Lighting (only Compositing)", "Enable Postprocessing", "Additional Options",
        "Volume Rendering Options", "File Browser", "Volume data files (.dat) and",
        "options files (.xml) can be loaded.", "../", "inner/", "shaders/", "", "Screenshot"};
    std::vector<ControlRect> controls = app.controls();
    std::vector<std::string> labels;
    for (const ControlRect& c : controls)
        labels.push_back(c.label);
    // Start-up files of the working directory may follow the folders; compare without them.
    std::vector<std::string> withoutFiles;
    for (const std::string& l : labels)
        if (std::find(order.begin(), order.end(), l) != order.end())
            withoutFiles.push_back(l);
    EXPECT_EQ(withoutFiles, order);
    EXPECT_FALSE(listed(app, "X-Direction"));   // "Slicing" is collapsed

    bool inBrowser = false;
    for (const ControlRect& c : controls) {
        inBrowser = inBrowser || c.label == "File Browser";
        EXPECT_EQ(c.enabled, inBrowser) << c.label;
    }
    ControlRect screenshot;
    ASSERT_TRUE(app.findControl("Screenshot", screenshot));
    EXPECT_EQ(screenshot.id, 31);

    // Docked at the left over the full height; the render area to its right.
    int px = -1, py = -1, pw = 0, ph = 0;
    ASSERT_TRUE(app.panelGeometry(px, py, pw, ph));
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    EXPECT_EQ(ph, 700);
    Image window = app.captureWindow();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(isPanelBackground(window.pixel(pw / 2, 690)));
    EXPECT_FALSE(isPanelBackground(window.pixel(pw + 5, 690)));
}

TEST_F(PanelToolkit, ClickedFoldersAreEnteredAndLeftAgain)
{
    ASSERT_TRUE(app.clickControl("inner/"));
    app.settle();
    ASSERT_TRUE(listed(app, "deep.txt"));
    EXPECT_FALSE(listed(app, "inner/"));
    ASSERT_TRUE(app.clickControl("../"));
    app.settle();
    EXPECT_TRUE(listed(app, "inner/"));
    EXPECT_FALSE(listed(app, "deep.txt"));
}

TEST_F(PanelToolkit, ResizingKeepsThePanelAtFullHeight)
{
    app.resize(800, 480);
    app.settle();
    int px = -1, py = -1, pw = 0, ph = 0;
    ASSERT_TRUE(app.panelGeometry(px, py, pw, ph));
    EXPECT_EQ(ph, 480);
    Image window = app.captureWindow();
    ASSERT_EQ(window.height, 480);
    EXPECT_TRUE(isPanelBackground(window.pixel(pw / 2, 475)));
    // Only what is on screen is listed; the rest is reached by scrolling the panel.
    for (const ControlRect& c : app.controls())
        EXPECT_LE(c.y + c.height, 480) << c.label;
    ASSERT_FALSE(listed(app, "Screenshot"));
    for (int i = 0; i < 8; ++i)
        app.click(pw / 2, 240, 5);
    app.settle();
    ControlRect screenshot;
    ASSERT_TRUE(app.findControl("Screenshot", screenshot));
    EXPECT_LE(screenshot.y + screenshot.height, 480);
}
