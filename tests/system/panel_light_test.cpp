// The "Light Source" rollout and "Show axis" in the real window: each "Take from ColorChooser"
// relights the picture with the wheel's colour, each "Show in ColorChooser" puts its own light
// colour into the preview square, "Exp." moves the highlight, and "Show axis" draws the red,
// green and blue axes over the picture and takes them away again.
#include "tests/system/transfer_window_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using panel_test::PanelRun;
using tf_test::TransferWindowMap;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb rgbOf(const unsigned char* p) { return {p[0], p[1], p[2]}; }

bool near(const Rgb& a, const Rgb& b, int tolerance = 1)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
        std::abs(a.b - b.b) <= tolerance;
}

std::string text(const Rgb& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The soft ball ray cast with lighting, the transfer-function window shown below it.
class LightControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        tf_test::writeSoftBall(app.path("ball.dat"));
        ASSERT_TRUE(app.startLoaded());
        // Tall enough for the open "Light Source" rollout with all three colour panels.
        panel.resize(1024, 1000);
        panel.click("Volume Rendering");
        panel.click("Show TF + ColorChooser");
        panel.click("Enable Lighting (only Compositing)");
        const Image image = panel.capture();
        ASSERT_FALSE(image.empty());
        map = tf_test::mapOf(panel, image);
        panel.click("Light Source");
        ASSERT_TRUE(panel.listed("Show in ColorChooser", 2)) << "the specular panel is not on screen";
    }

    // Clicks the colour wheel at (u, v) and returns the chosen colour as the preview shows it.
    Rgb pick(double u, double v)
    {
        app.click(map.pixelX(u), map.pixelY(v));
        app.settle();
        return preview();
    }
    Rgb preview() { return rgbOf(tf_test::pixelAt(panel.capture(), map, previewU, previewV)); }
    std::vector<unsigned char> renderView() { return tf_test::renderView(panel.settledCapture(), map); }

    static constexpr double previewU = 2.1, previewV = 0.7;
    AppRun app{{"-datafile", "ball.dat"}, false};
    PanelRun panel{app};
    TransferWindowMap map;
};

TEST_F(LightControls, TakeRelightsThePictureAndShowFillsThePreview)
{
    ASSERT_TRUE(near(preview(), {255, 255, 255})) << text(preview());   // the chooser starts white
    struct LightColour {
        const char* name;
        double u, v;   // where its colour is picked on the wheel (centre 1.2, 0.7)
        Rgb picked;
    } lights[] = {{"ambient", 1.6, 0.7, {}}, {"diffuse", 0.8, 0.7, {}}, {"specular", 1.2, 1.1, {}}};

    // Each light (white at first) takes its own colour; the lit picture changes each time.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lights[i].name);
        lights[i].picked = pick(lights[i].u, lights[i].v);
        ASSERT_FALSE(near(lights[i].picked, {255, 255, 255}, 20)) << text(lights[i].picked);
        const std::vector<unsigned char> before = renderView();
        panel.click("Take from ColorChooser", i);
        EXPECT_NE(renderView(), before);
    }
    EXPECT_FALSE(near(lights[0].picked, lights[1].picked, 20));
    EXPECT_FALSE(near(lights[1].picked, lights[2].picked, 20));

    // Each "Show" brings back its own light's colour, whatever the chooser held before.
    for (int i : {2, 0, 1}) {
        SCOPED_TRACE(lights[i].name);
        pick(1.2, 0.7);   // the wheel's white centre
        panel.click("Show in ColorChooser", i);
        EXPECT_TRUE(near(preview(), lights[i].picked))
            << text(preview()) << " for " << text(lights[i].picked);
    }

    // Taking a colour back into the light it came from leaves the picture as it is.
    const std::vector<unsigned char> lit = renderView();
    panel.click("Take from ColorChooser", 1);   // the chooser shows the diffuse colour now
    EXPECT_EQ(renderView(), lit);
}

// Pixels of the render view in one pure colour.
int countPure(const std::vector<unsigned char>& rgb, int channel)
{
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        bool pure = true;
        for (int c = 0; c < 3; ++c)
            pure = pure && (c == channel ? rgb[i + c] >= 250 : rgb[i + c] <= 5);
        n += pure;
    }
    return n;
}

TEST_F(LightControls, ExponentMovesTheHighlightAndShowAxisDrawsTheAxes)
{
    const std::vector<unsigned char> exponentOne = renderView();
    panel.typeInto("Exp.", "40");
    const std::vector<unsigned char> exponentForty = renderView();
    EXPECT_NE(exponentForty, exponentOne);
    // An exponent GL would not take is kept in the field and reaches GL within 0 .. 128.
    panel.typeInto("Exp.", "-5");
    const std::vector<unsigned char> exponentNegative = renderView();
    panel.typeInto("Exp.", "0");
    EXPECT_EQ(renderView(), exponentNegative);
    EXPECT_EQ(app.errors().find("OpenGL Error"), std::string::npos) << app.errors();
    panel.typeInto("Exp.", "1");
    EXPECT_EQ(renderView(), exponentOne);
    panel.click("Light Source");

    const int before[3] = {countPure(exponentOne, 0), countPure(exponentOne, 1), countPure(exponentOne, 2)};
    panel.click("Show axis");
    const std::vector<unsigned char> withAxes = renderView();
    const char* const names[3] = {"red x axis", "green y axis", "blue z axis"};
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT(countPure(withAxes, channel), before[channel] + 20) << names[channel];
    panel.click("Show axis");
    EXPECT_EQ(renderView(), exponentOne);
}

}   // namespace
