// The transfer-function presets of presets/: each loads through the file browser like any
// options file, changes the ray-cast picture, and leaves everything but the transfer function
// as it was.
#include "tests/system/transfer_window_support.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using panel_test::PanelRun;

std::vector<std::string> presetNames()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(KESTRANE_SOURCE_DIR) / "presets"))
        if (entry.path().extension() == ".xml")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Element names and texts of two trees, compared in document order.
bool sameTree(const XMLNode* a, const XMLNode* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->getName() != b->getName() || a->getText() != b->getText() ||
        a->getChildren().size() != b->getChildren().size())
        return false;
    auto other = b->getChildren().begin();
    for (const auto& child : a->getChildren())
        if (!sameTree(child.get(), (other++)->get()))
            return false;
    return true;
}

// The render area below the status line, as RGB bytes.
std::vector<unsigned char> renderPicture(const Image& image, int left)
{
    std::vector<unsigned char> pixels;
    for (int y = 30; y < image.height; ++y)
        for (int x = left; x < image.width; ++x)
            pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
    return pixels;
}

size_t differingBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

TEST(Presets, EachChangesThePictureAndNothingButTheTransferFunction)
{
    const std::vector<std::string> names = presetNames();
    ASSERT_GE(names.size(), 4u);
    AppRun app({"-datafile", "head.dat"}, false);
    ASSERT_TRUE(writeShapeFile(app.path("head.dat"), VolumeShape::Demo, 40, 40, 30));
    fs::copy(fs::path(KESTRANE_SOURCE_DIR) / "presets", app.path("presets"));
    ASSERT_TRUE(app.startLoaded());
    PanelRun panel{app};
    const int left = panel.renderLeft();
    panel.click("Volume Rendering");

    // The camera and a cut away from their defaults, so that a preset touching them would show.
    panel.click("Camera");
    ControlRect zoom;
    ASSERT_TRUE(app.findControl("Zoom", zoom));
    app.drag(zoom.x + zoom.width / 2, zoom.y + zoom.height / 2, zoom.x + zoom.width / 2,
        zoom.y + zoom.height / 2 + 20);
    app.settle();
    panel.click("Camera");
    panel.click("Clipping");
    panel.typeInto("Value X-:", "0.1");
    panel.click("Clipping");
    ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, "options.xml"));
    const auto before = tf_test::readOptions(app.path("options.xml"));
    ASSERT_TRUE(before);
    ASSERT_NE(tf_test::valueAt(before.get(), {"camera", "zoom"}), "1");
    ASSERT_EQ(tf_test::valueAt(before.get(), {"clipping", "x"}), "0.1");
    panel.click("Save");

    std::string folder = "";   // the browser enters presets/ and the program works there
    std::vector<unsigned char> last = renderPicture(panel.capture(), left);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        if (!panel.listed(name) && !panel.listed("presets/"))
            panel.click("File Browser");
        if (panel.listed("presets/")) {
            panel.click("presets/");
            folder = "presets/";
        }
        ASSERT_TRUE(panel.listed(name));
        panel.click(name);
        EXPECT_EQ(panel.availability(name), -1);   // loaded: the browser closes
        const std::vector<unsigned char> now = renderPicture(panel.capture(), left);
        EXPECT_GT(differingBytes(now, last), 1000u);
        last = now;

        ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, folder + "options.xml"));
        panel.click("Save");
        const auto after = tf_test::readOptions(app.path(folder + "options.xml"));
        ASSERT_TRUE(after);
        for (const char* group : {"lightsource", "camera", "clipping"})
            EXPECT_TRUE(sameTree(before->findChild(group), after->findChild(group))) << group;

        const auto preset = tf_test::readOptions(app.path("presets/" + name));
        ASSERT_TRUE(preset);
        EXPECT_EQ(preset->getChildren().size(), 1u);   // a transfer function and nothing else
        const auto wanted = tf_test::savedPoints(preset.get());
        const auto got = tf_test::savedPoints(after.get());
        ASSERT_EQ(got.size(), wanted.size());
        ASSERT_GE(wanted.size(), 2u);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, wanted[i].x) << i;
            EXPECT_FLOAT_EQ(got[i].y, wanted[i].y) << i;
            // A colour byte may come back one lower from its saved fraction.
            EXPECT_LE(std::abs(got[i].red - wanted[i].red), 1) << i;
            EXPECT_LE(std::abs(got[i].green - wanted[i].green), 1) << i;
            EXPECT_LE(std::abs(got[i].blue - wanted[i].blue), 1) << i;
            EXPECT_LE(std::abs(got[i].alpha - wanted[i].alpha), 1) << i;
        }
    }
    EXPECT_TRUE(app.running());
}

}   // namespace
