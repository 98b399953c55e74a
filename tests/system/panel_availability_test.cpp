// Which controls can be used before a load, after a load in slicing mode and in
// volume-rendering mode, driven through the real window.
#include "tests/system/panel_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using panel_test::PanelRun;

TEST(PanelAvailability, FollowsLoadModeStepModeAndMethod)
{
    AppRun app({}, false);
    panel_test::writeVolume(app.path("cube.dat"), 16, 16, 16, [](int x, int, int) { return x / 15.0; });
    app.start();
    PanelRun panel{app};

    // Before any load only the file browser and "Screenshot" are usable; "Slicing" is collapsed.
    const std::set<std::string> usableWithoutData = {
        "File Browser", "Volume data files (.dat) and", "options files (.xml) can be loaded.", "Screenshot"};
    for (const ControlRect& c : app.controls()) {
        const bool usable = usableWithoutData.count(c.label) > 0 || c.id == 16;
        EXPECT_EQ(c.enabled, usable) << c.label;
    }
    EXPECT_EQ(panel.availability("Slicing", 1), 0);   // the rollout header; 0 is the radio button
    EXPECT_EQ(panel.availability("X-Direction"), -1);

    panel.click("cube.dat");
    ASSERT_TRUE(app.waitForOutput("- Gradients computed."));
    app.settle();

    // Slicing mode with data.
    EXPECT_EQ(panel.availability("Slicing"), 1);
    EXPECT_EQ(panel.availability("Volume Rendering"), 1);
    EXPECT_EQ(panel.availability("X-Direction"), 1);
    EXPECT_EQ(panel.availability("Nr.:"), 1);
    EXPECT_EQ(panel.availability("Apply Transfer function"), 1);
    EXPECT_EQ(panel.availability("Show TF + ColorChooser"), 1);
    EXPECT_EQ(panel.availability("Trilinear"), 1);
    EXPECT_EQ(panel.availability("Light Source"), 0);
    EXPECT_EQ(panel.availability("Show axis"), 0);
    EXPECT_EQ(panel.availability("cube.dat"), -1);   // the browser closed after the load
    EXPECT_EQ(panel.availability("Screenshot"), 1);

    // Volume rendering: "Slicing" closed and disabled, the options usable.
    panel.click("Volume Rendering");
    EXPECT_EQ(panel.availability("X-Direction"), -1);
    EXPECT_EQ(panel.availability("Slicing", 1), 0);
    EXPECT_EQ(panel.availability("Light Source"), 1);
    EXPECT_EQ(panel.availability("Show axis"), 1);
    EXPECT_EQ(panel.availability("Enable Postprocessing"), 1);
    EXPECT_EQ(panel.availability("Trilinear"), 1);
    panel.click("Light Source");
    EXPECT_EQ(panel.availability("Direction"), 1);
    EXPECT_EQ(panel.availability("Take from ColorChooser"), 1);
    EXPECT_EQ(panel.availability("Exp."), 1);
    panel.click("Light Source");
    panel.click("Camera");
    EXPECT_EQ(panel.availability("Zoom"), 1);
    EXPECT_EQ(panel.availability("Rotation"), 1);
    EXPECT_EQ(panel.availability("Translation"), 1);
    panel.click("Camera");
    panel.click("Rendering");
    EXPECT_EQ(panel.availability("fix"), 1);
    EXPECT_EQ(panel.availability("Step-Size"), 1);   // started disabled, usable in "fix" mode
    EXPECT_EQ(panel.availability("ISO-Value"), 0);

    panel.click("adaptiv");
    EXPECT_EQ(panel.availability("Step-Size"), 0);
    panel.click("fix");
    EXPECT_EQ(panel.availability("Step-Size"), 1);
    panel.click("First Hit");
    EXPECT_EQ(panel.availability("ISO-Value"), 1);

    // Back to slicing and again to volume rendering: "ISO-Value" is disabled again.
    panel.click("Slicing");
    EXPECT_EQ(panel.availability("X-Direction"), 1);
    EXPECT_EQ(panel.availability("Light Source"), 0);
    EXPECT_EQ(panel.availability("ISO-Value"), -1);   // "Rendering" was closed
    panel.click("Volume Rendering");
    panel.click("Rendering");
    EXPECT_EQ(panel.availability("First Hit"), 1);
    EXPECT_EQ(panel.availability("ISO-Value"), 0);
    panel.click("Rendering");   // the panel shows only so much at once
    panel.click("Clipping");
    EXPECT_EQ(panel.availability("Value X-:"), 1);
    EXPECT_EQ(panel.availability("Value Z+: "), 1);
    panel.click("Clipping");
    panel.click("Save");
    EXPECT_EQ(panel.availability("Filename: "), 1);
    EXPECT_EQ(panel.availability("Save Options"), 1);
}

}   // namespace
