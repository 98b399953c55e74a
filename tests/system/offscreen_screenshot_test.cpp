// kestrane-render draws the viewer's own picture: with the same options files, method and
// settings, its picture at the render area's size equals the window's Ctrl+G screenshot within
// one grey level (below the window's status line, which is no part of the view).
#include "tests/support/options_documents.h"
#include "tests/support/render_program.h"
#include "tests/system/panel_test_support.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

using panel_test::PanelRun;

// "Datafile: ..." with its baseline 20 rows below the top.
constexpr int statusLineRows = 30;

struct Shot {
    std::string what;
    std::function<void(PanelRun&)> inTheViewer;   // from the state the shot before left
    std::vector<std::string> renderSettings;      // the same for kestrane-render, from scratch
};

// Chooses a file in the browser (in one of its folders first), which closes once it loaded it.
void chooseFile(PanelRun& panel, const std::string& name, const std::string& folder = "")
{
    if (!panel.listed(folder.empty() ? name : folder))
        panel.click("File Browser");
    if (!folder.empty())
        panel.click(folder);
    ASSERT_TRUE(panel.listed(name)) << name << " is not listed";
    panel.click(name);
    EXPECT_EQ(panel.availability(name), -1) << name << " did not load";
}

std::vector<Shot> shots()
{
    const std::vector<std::string> view = {"--options", "view.xml"};
    auto with = [&view](std::vector<std::string> more) {
        more.insert(more.begin(), view.begin(), view.end());
        return more;
    };
    return {
        {"the middle z slice",
            [](PanelRun& p) {
                p.click("Z-Direction");
                p.typeInto("Nr.:", "18");
            },
            {"--slice", "z", "18"}},
        {"compositing, turned and cut",
            [](PanelRun& p) {
                // Slicing's rollout closed first, so that the browser's list fits in the panel.
                p.click("Volume Rendering");
                chooseFile(p, "view.xml");
            },
            view},
        {"lit compositing", [](PanelRun& p) { p.click("Enable Lighting (only Compositing)"); }, with({"--lighting"})},
        {"X-ray",
            [](PanelRun& p) {
                p.click("Enable Lighting (only Compositing)");
                p.click("Rendering");
                p.click("X-Ray");
            },
            with({"--method", "xray"})},
        {"MIP, adaptive step",
            [](PanelRun& p) {
                p.click("MIP");
                p.click("adaptiv");
            },
            with({"--method", "mip", "--step", "adaptive"})},
        {"first hit at 0.3",
            [](PanelRun& p) {
                p.click("fix");
                p.click("First Hit");
                p.typeInto("ISO-Value", "0.3");
            },
            with({"--method", "firsthit", "--iso", "0.3"})},
        {"a preset over the view, lit",
            [](PanelRun& p) {
                p.click("Compositing");
                p.click("Enable Lighting (only Compositing)");
                p.click("Rendering");   // closed, so that the browser's list fits in the panel
                chooseFile(p, "ct_bone.xml", "presets/");
            },
            with({"--options", "presets/ct_bone.xml", "--lighting"})},
    };
}

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The screenshot of the window as it is now; each is removed once read, so the next is
// Kestrane0000.png again, in the folder the file browser entered last.
Image pressCtrlG(AppRun& app, PanelRun& panel)
{
    const std::string saved = "- Screenshot saved.\n";
    const int before = countOf(app.output(), saved);
    // Keys go to the window under the pointer: the render area, not the panel.
    app.moveTo(panel.renderLeft() + 20, 650);
    app.key("ctrl+g");
    for (int i = 0; i < 100 && countOf(app.output(), saved) == before; ++i)
        app.settle();
    for (const char* folder : {"", "presets/"}) {
        const std::string name = app.path(std::string(folder) + "Kestrane0000.png");
        if (fs::exists(name)) {
            Image shot = readPng(name);
            fs::remove(name);
            return shot;
        }
    }
    return Image();
}

TEST(OffscreenPicture, EqualsTheViewersScreenshotOfTheSameSettings)
{
    AppRun app({"-datafile", "head.dat"}, false);
    ASSERT_TRUE(writeShapeFile(app.path("head.dat"), VolumeShape::Demo, 48, 48, 36));
    std::ofstream(app.path("view.xml")) << render_test::telltaleView();
    fs::copy(fs::path(KESTRANE_SOURCE_DIR) / "presets", app.path("presets"));
    ASSERT_TRUE(app.startLoaded());
    PanelRun panel{app};

    for (const Shot& shot : shots()) {
        SCOPED_TRACE(shot.what);
        shot.inTheViewer(panel);
        const Image screenshot = pressCtrlG(app, panel);
        ASSERT_FALSE(screenshot.empty());

        std::vector<std::string> arguments = {"head.dat", "../offscreen.png", "--size",
            std::to_string(screenshot.width) + "x" + std::to_string(screenshot.height)};
        arguments.insert(arguments.end(), shot.renderSettings.begin(), shot.renderSettings.end());
        const render_test::RenderResult run = render_test::runRender(arguments, app.workDir());
        ASSERT_EQ(run.status, 0) << run.errors;
        const Image offscreen = readPng(app.workDir() + "/../offscreen.png");
        EXPECT_GT(render_test::litPixels(offscreen), 1000u);
        EXPECT_LE(render_test::largestDifference(screenshot, offscreen, statusLineRows), 1);
    }
}

}   // namespace

namespace {

// The four views: kestrane-render --layout four equals the viewer's Ctrl+G in that layout.
TEST(OffscreenPicture, FourViewsEqualTheViewersScreenshotOfThem)
{
    AppRun app({"-layout", "four", "-datafile", "head.dat"}, false);
    ASSERT_TRUE(writeShapeFile(app.path("head.dat"), VolumeShape::Demo, 48, 48, 36));
    ASSERT_TRUE(app.startLoaded());
    PanelRun panel{app};
    const Image screenshot = pressCtrlG(app, panel);
    ASSERT_FALSE(screenshot.empty());
    const render_test::RenderResult run = render_test::runRender({"head.dat", "../offscreen.png", "--size",
        std::to_string(screenshot.width) + "x" + std::to_string(screenshot.height), "--layout", "four"}, app.workDir());
    ASSERT_EQ(run.status, 0) << run.errors;
    const Image offscreen = readPng(app.workDir() + "/../offscreen.png");
    EXPECT_GT(render_test::litPixels(offscreen), 1000u);
    EXPECT_LE(render_test::largestDifference(screenshot, offscreen, statusLineRows), 1);
    const render_test::RenderResult single = render_test::runRender({"head.dat", "../single.png", "--size",
        std::to_string(screenshot.width) + "x" + std::to_string(screenshot.height)}, app.workDir());
    ASSERT_EQ(single.status, 0) << single.errors;
    EXPECT_GT(render_test::largestDifference(readPng(app.workDir() + "/../single.png"), offscreen, statusLineRows), 1)
        << "the single layout draws another picture";
}

int colouredPixels(const Image& picture)
{
    int coloured = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.pixel(x, y);
            coloured += p[0] != p[1] || p[1] != p[2];
        }
    return coloured;
}

// The atlas over its template: the viewer started with -overlay and kestrane-render with
// --overlay draw the same slice and rays.
TEST(OffscreenPicture, AnOverlaidPictureEqualsTheViewersScreenshot)
{
    const std::string templates = "/usr/share/mricron/templates";
    if (!fs::exists(templates + "/aal.nii.gz"))
        GTEST_SKIP() << "mricron-data is not installed";
    const std::string anatomy = templates + "/ch2.nii.gz", atlas = templates + "/aal.nii.gz";
    AppRun app({"-datafile", anatomy, "-overlay", atlas}, false);
    ASSERT_TRUE(app.startLoaded());
    PanelRun panel{app};
    const std::vector<Shot> overlaid = {
        {"the z slice through the atlas",
            [](PanelRun& p) {
                p.click("Z-Direction");
                p.typeInto("Nr.:", "90");
            },
            {"--slice", "z", "90"}},
        {"X-ray",
            [](PanelRun& p) {
                p.click("Volume Rendering");
                p.click("Rendering");
                p.click("X-Ray");
            },
            {"--method", "xray"}},
    };
    for (const Shot& shot : overlaid) {
        SCOPED_TRACE(shot.what);
        shot.inTheViewer(panel);
        const Image screenshot = pressCtrlG(app, panel);
        ASSERT_FALSE(screenshot.empty());
        std::vector<std::string> arguments = {anatomy, "../offscreen.png", "--overlay", atlas, "--size",
            std::to_string(screenshot.width) + "x" + std::to_string(screenshot.height)};
        arguments.insert(arguments.end(), shot.renderSettings.begin(), shot.renderSettings.end());
        const render_test::RenderResult run = render_test::runRender(arguments, app.workDir());
        ASSERT_EQ(run.status, 0) << run.errors;
        const Image offscreen = readPng(app.workDir() + "/../offscreen.png");
        EXPECT_GT(colouredPixels(offscreen), 1000) << "the atlas shows";
        EXPECT_LE(render_test::largestDifference(screenshot, offscreen, statusLineRows), 1);
    }
}

// With -viewcontrols on, v hides the overlay and shows it again, and ] raises its opacity: the
// slice is grey, then coloured as before, then more strongly.
TEST(OverlayKeys, VHidesTheOverlayAndTheBracketsChangeItsOpacity)
{
    const std::string templates = "/usr/share/mricron/templates";
    if (!fs::exists(templates + "/aal.nii.gz"))
        GTEST_SKIP() << "mricron-data is not installed";
    AppRun app({"-datafile", templates + "/ch2.nii.gz", "-overlay", templates + "/aal.nii.gz", "-viewcontrols", "on"},
        false);
    ASSERT_TRUE(app.startLoaded());
    EXPECT_NE(app.output().find("[V]                  hide or show the overlay"), std::string::npos);
    PanelRun panel{app};
    panel.click("Z-Direction");
    panel.typeInto("Nr.:", "90");
    const Image shown = pressCtrlG(app, panel);
    ASSERT_GT(colouredPixels(shown), 1000);
    app.key("v");
    EXPECT_EQ(colouredPixels(pressCtrlG(app, panel)), 0);
    app.key("v");
    EXPECT_LE(render_test::largestDifference(pressCtrlG(app, panel), shown, statusLineRows), 1);
    app.key("bracketright");
    const Image stronger = pressCtrlG(app, panel);
    EXPECT_GT(render_test::largestDifference(stronger, shown, statusLineRows), 10);
    app.key("bracketleft");
    EXPECT_LE(render_test::largestDifference(pressCtrlG(app, panel), shown, statusLineRows), 1);
}

}   // namespace
