// Saving and loading options in the real program: "Save Options" writes the file named in the
// "Filename: " field, and choosing a saved file in the browser brings back the light, the
// camera, the clipping and the transfer function, in the file and on screen.
#include "tests/support/options_documents.h"
#include "tests/system/transfer_window_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using panel_test::PanelRun;
using tf_test::TransferWindowMap;

// "LIGHTSOURCE/AMBIENT/RED=1", one line per value element, in document order.
void flatten(const XMLNode& node, const std::string& prefix, std::vector<std::string>& lines)
{
    if (node.getChildren().empty()) {
        lines.push_back(prefix + "=" + node.getText());
        return;
    }
    for (const auto& child : node.getChildren())
        flatten(*child, prefix.empty() ? child->getName() : prefix + "/" + child->getName(), lines);
}

std::vector<std::string> flatFile(const std::string& path)
{
    std::vector<std::string> lines;
    if (auto root = tf_test::readOptions(path))
        flatten(*root, "", lines);
    return lines;
}

void addMatrix(std::vector<std::string>& lines, const std::string& prefix, bool identity)
{
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            lines.push_back(prefix + "/A" + std::to_string(i) + std::to_string(j) + "=" +
                (identity && i == j ? "1" : "0"));
}

// The file of a fresh load with untouched controls.
std::vector<std::string> defaultFile()
{
    std::vector<std::string> lines;
    for (const char* colour : {"AMBIENT", "DIFFUSE", "SPECULAR"})
        for (const char* channel : {"RED", "GREEN", "BLUE"})
            lines.push_back(std::string("LIGHTSOURCE/") + colour + "/" + channel + "=1");
    lines.push_back("LIGHTSOURCE/SPECULAR/EXPONENT=1");
    addMatrix(lines, "LIGHTSOURCE/ORIENTATION", true);
    lines.push_back("CAMERA/TRANSLATION/X=0");
    lines.push_back("CAMERA/TRANSLATION/Y=0");
    addMatrix(lines, "CAMERA/ROTATION", true);
    lines.push_back("CAMERA/ZOOM=1");
    const char* const points[5][6] = {{"0", "0", "1", "0", "0", "0"}, {"1", "0.4", "1", "1", "1", "0.4"},
        {"1.33333", "0.2", "0", "1", "0", "0.2"}, {"2.66667", "0.7", "1", "1", "0", "0.698039"},
        {"4", "1", "0", "0", "1", "1"}};
    const char* const names[6] = {"X", "Y", "RED", "GREEN", "BLUE", "ALPHA"};
    for (const auto& point : points)
        for (int k = 0; k < 6; ++k)
            lines.push_back(std::string("TRANSFERFUNCTION/POINT/") + names[k] + "=" + point[k]);
    for (const char* clip : {"X", "X_INVERSE", "Y", "Y_INVERSE", "Z", "Z_INVERSE"})
        lines.push_back(std::string("CLIPPING/") + clip + "=0");
    return lines;
}

std::string valueIn(const std::vector<std::string>& lines, const std::string& path)
{
    for (const std::string& line : lines)
        if (line.compare(0, path.size() + 1, path + "=") == 0)
            return line.substr(path.size() + 1);
    return "(missing)";
}

// The lines where two flattened files part, for a readable failure.
std::string differences(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::string text;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "(none)", right = i < b.size() ? b[i] : "(none)";
        if (left != right)
            text += "\n  " + left + "  vs  " + right;
    }
    return text;
}

// The file that a load of lines and a new save give: each colour channel goes through its byte
// (written as byte / 255, read back truncated), so some come back one lower.
std::vector<std::string> afterLoad(std::vector<std::string> lines)
{
    for (std::string& line : lines) {
        const size_t slash = line.rfind('/'), equals = line.find('=');
        const std::string name = line.substr(slash + 1, equals - slash - 1);
        if (name != "RED" && name != "GREEN" && name != "BLUE" && name != "ALPHA")
            continue;
        float v = static_cast<float>(std::atof(line.c_str() + equals + 1)) * 255.0f;
        v = std::min(v, 255.0f);
        const int byte = v < 0.0f ? 0 : static_cast<int>(v);
        std::ostringstream text;
        text << static_cast<float>(byte / 255.0);
        line = line.substr(0, equals + 1) + text.str();
    }
    return lines;
}

// Channels of two pictures that differ by more than tolerance.
size_t differingPixels(
    const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int tolerance = 0)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += std::abs(a[i] - b[i]) > tolerance;
    return n;
}

size_t countOf(const std::vector<std::string>& lines, const std::string& path)
{
    size_t n = 0;
    for (const std::string& line : lines)
        n += line.compare(0, path.size() + 1, path + "=") == 0;
    return n;
}

class OptionsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        tf_test::writeSoftBall(app.path("ball.dat"));
        ASSERT_TRUE(app.startLoaded());
        panel.click("Volume Rendering");
        panel.click("Show TF + ColorChooser");
        // Lighting is not saved; with it on, the light's colours and direction show.
        panel.click("Enable Lighting (only Compositing)");
        panel.resize(tf_test::exactWindowWidth, tf_test::exactWindowHeight);
        const Image image = panel.capture();
        ASSERT_FALSE(image.empty());
        map = tf_test::mapOf(panel, image);
    }

    void dragControl(const std::string& label, int dx, int dy)
    {
        ControlRect c;
        ASSERT_TRUE(app.findControl(label, c)) << label;
        const int x = c.x + c.width / 2, y = c.y + c.height / 2;
        app.drag(x, y, x + dx, y + dy);
        app.settle();
    }

    // Saves the untouched scene under the field's own text and checks it against the defaults.
    void saveDefaults()
    {
        ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, "options.xml"));
        first = flatFile(app.path("options.xml"));
        EXPECT_TRUE(first == defaultFile()) << differences(first, defaultFile());
    }

    // Changes every part of the file: the light (a wheel colour taken into the diffuse light,
    // the direction turned), the camera (turned, zoomed), two clipping cuts and a new point.
    void changeEverything()
    {
        clickWindow(1.45, 0.7);   // half way out at 0 degrees: (255, 127, 127)
        panel.click("Light Source");
        panel.click("Take from ColorChooser", 1);
        dragControl("Direction", 25, 15);
        panel.click("Light Source");
        panel.click("Camera");
        dragControl("Rotation", 20, 10);
        dragControl("Zoom", 0, -20);
        panel.click("Clipping");
        panel.typeInto("Value X-:", "0.2");
        panel.typeInto("Value Z+: ", "0.25");
        clickWindow(4.5, 0.7);
    }

    void clickWindow(double u, double v)
    {
        app.click(map.pixelX(u), map.pixelY(v));
        app.settle();
    }

    std::vector<unsigned char> picture(const Image& image) { return tf_test::optionsPicture(image, map); }

    AppRun app{{"-datafile", "ball.dat"}, false};
    PanelRun panel{app};
    TransferWindowMap map;
    std::vector<std::string> first;   // the file of the untouched scene
};

TEST_F(OptionsWindow, SaveWritesTheFileNamedInTheField)
{
    saveDefaults();
    changeEverything();

    // A typed name: the changed state goes there, and options.xml stays as it was.
    ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, "changed.xml", "changed.xml"));
    EXPECT_TRUE(flatFile(app.path("options.xml")) == first);
    const std::vector<std::string> changed = flatFile(app.path("changed.xml"));
    EXPECT_EQ(valueIn(changed, "LIGHTSOURCE/DIFFUSE/RED"), "1");
    EXPECT_EQ(valueIn(changed, "LIGHTSOURCE/DIFFUSE/GREEN"), "0.498039");
    EXPECT_EQ(valueIn(changed, "LIGHTSOURCE/AMBIENT/GREEN"), "1");
    EXPECT_NE(valueIn(changed, "LIGHTSOURCE/ORIENTATION/A11"), "1");
    EXPECT_NE(valueIn(changed, "CAMERA/ROTATION/A11"), "1");
    EXPECT_NE(valueIn(changed, "CAMERA/ZOOM"), "1");
    EXPECT_EQ(valueIn(changed, "CLIPPING/X"), "0.2");
    EXPECT_EQ(valueIn(changed, "CLIPPING/Z_INVERSE"), "0.25");
    EXPECT_EQ(countOf(changed, "TRANSFERFUNCTION/POINT/X"), 6u);
    EXPECT_TRUE(app.running());
}

TEST_F(OptionsWindow, ChosenFileRestoresTheSavedState)
{
    saveDefaults();
    const Image savedImage = panel.capture();
    tf_test::keepWindowPicture(savedImage, map, "saved_window");
    const std::vector<unsigned char> saved = picture(savedImage);
    changeEverything();
    EXPECT_GT(differingPixels(picture(panel.capture()), saved), 1000u);

    // The browser is below the open rollouts; with them closed it is in reach.
    panel.click("Camera");
    panel.click("Clipping");
    if (!panel.listed("options.xml"))
        panel.click("File Browser");
    ASSERT_TRUE(panel.listed("options.xml"));
    panel.click("options.xml");
    EXPECT_EQ(panel.availability("options.xml"), -1);   // the browser closes after the load
    const Image restoredImage = panel.capture();
    tf_test::keepWindowPicture(restoredImage, map, "restored_window");

    // Saved again, the state is the first file's, element by element, except for the colour
    // bytes that a save and load lower by one; the picture is the same.
    ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, "options.xml"));
    const std::vector<std::string> restored = flatFile(app.path("options.xml"));
    const std::vector<std::string> expected = afterLoad(first);
    EXPECT_TRUE(restored == expected) << differences(restored, expected);
    EXPECT_EQ(differingPixels(picture(restoredImage), saved, 2), 0u);
    EXPECT_TRUE(app.running());
}

// A loaded zoom and light direction are where the next drag of "Zoom" and "Direction" starts:
// the drag moves them a little, it does not throw them back to the panel's old values.
TEST_F(OptionsWindow, LoadedZoomAndLightSurviveTheNextDragOfTheirControls)
{
    using namespace options_test;
    const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // 90 degrees about z
    std::ofstream(app.path("loaded.xml"), std::ios::binary)
        << document({group("lightsource", {matrix("orientation", turned)}),
               group("camera", {value("zoom", "1.75")}), goodPoints()});
    panel.click("File Browser");
    ASSERT_TRUE(panel.listed("loaded.xml"));
    panel.click("loaded.xml");
    ASSERT_EQ(panel.availability("loaded.xml"), -1) << app.errors();   // loaded: the browser closed

    panel.click("Light Source");
    dragControl("Direction", 3, 2);
    panel.click("Light Source");
    panel.click("Camera");
    dragControl("Zoom", 0, -4);   // 4 pixels up: 0.02 more
    panel.click("Camera");
    ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, "options.xml"));
    const std::vector<std::string> saved = flatFile(app.path("options.xml"));
    const double zoom = std::atof(valueIn(saved, "CAMERA/ZOOM").c_str());
    EXPECT_GT(zoom, 1.75);
    EXPECT_LT(zoom, 1.8);
    // Still nearly the loaded turn about z, not the identity the ball held before.
    EXPECT_GT(std::atof(valueIn(saved, "LIGHTSOURCE/ORIENTATION/A12").c_str()), 0.9);
    EXPECT_LT(std::atof(valueIn(saved, "LIGHTSOURCE/ORIENTATION/A21").c_str()), -0.9);
    EXPECT_LT(std::atof(valueIn(saved, "LIGHTSOURCE/ORIENTATION/A11").c_str()), 0.2);
    EXPECT_TRUE(app.running());
}

}   // namespace

namespace {

// "Zoom" stops at the ends of the range in which the view is defined (the volume inside the far
// plane), passes through the centre to the opposite side, and a file saved there loads again.
TEST_F(OptionsWindow, ZoomDraggedPastItsEndsStopsThereAndItsFileLoads)
{
    struct End {
        const char* name;
        int dy;   // pixels; up zooms out
        int drags;
        const char* saved;
    };
    const End ends[] = {{"far", -250, 4, "4"}, {"opposite_far", 250, 8, "-4"}};
    panel.click("Camera");
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        for (int i = 0; i < end.drags; ++i)
            dragControl("Zoom", 0, end.dy);
        const std::string file = std::string(end.name) + ".xml";
        ASSERT_TRUE(tf_test::saveOptionsAs(app, panel, file, file));
        EXPECT_EQ(valueIn(flatFile(app.path(file)), "CAMERA/ZOOM"), end.saved);
        panel.click("File Browser");
        ASSERT_TRUE(panel.listed(file));
        panel.click(file);
        EXPECT_EQ(panel.availability(file), -1) << app.errors();   // loaded: the browser closed
    }
    EXPECT_EQ(app.errors().find("error while loading"), std::string::npos) << app.errors();
    EXPECT_TRUE(app.running());
}

}   // namespace
