// The paired clipping limits and their reset by a new load, read back through "Save Options".
#include "tests/system/panel_test_support.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using panel_test::PanelRun;

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class Clipping : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_test::writeVolume(app.path("cube.dat"), 16, 16, 16, [](int x, int, int) { return x / 15.0; });
        ASSERT_TRUE(app.startLoaded());
        panel.click("Volume Rendering");
    }

    // Presses "Save Options" in the "Save" rollout and returns the saved clipping element text.
    std::string saveAndReadClipping()
    {
        std::filesystem::remove(app.path("options.xml"));
        panel.click("Save");
        panel.click("Save Options");
        if (!app.waitForFile("options.xml", 10.0))
            return "";
        app.settle();
        const std::string all = readFile(app.path("options.xml"));
        const size_t at = all.find("<clipping>");
        return at == std::string::npos ? "" : all.substr(at);
    }

    static std::string valueOf(const std::string& clipping, const std::string& name)
    {
        std::smatch match;
        const std::regex element("<" + name + ">\\s*([^<]*?)\\s*</" + name + ">");
        return std::regex_search(clipping, match, element) ? match[1].str() : "(missing)";
    }

    AppRun app{{"-datafile", "cube.dat"}, false};
    PanelRun panel{app};
};

TEST_F(Clipping, OneCutLimitsTheOtherUntilTheNextLoad)
{
    panel.click("Clipping");
    panel.typeInto("Value X+: ", "0.3");
    panel.typeInto("Value X-:", "0.9");   // at most 0.999 - 0.3
    panel.click("Clipping");

    std::string clipping = saveAndReadClipping();
    EXPECT_EQ(valueOf(clipping, "x"), "0.699");
    EXPECT_EQ(valueOf(clipping, "x_inverse"), "0.3");
    EXPECT_EQ(valueOf(clipping, "y"), "0");
    // "blah1" and "blah2" around the save, and the rollout collapsed afterwards.
    const std::string out = app.output();
    ASSERT_NE(out.find("blah1\n"), std::string::npos);
    EXPECT_LT(out.find("blah1\n"), out.find("blah2\n"));
    EXPECT_EQ(panel.availability("Save Options"), -1);

    // A new load through the browser: both values 0, both limits 0..1 again.
    panel.click("File Browser");
    panel.click("cube.dat");
    for (int i = 0; i < 50 && countOf(app.output(), "- Gradients computed.") < 2; ++i)
        app.settle();
    app.settle();
    clipping = saveAndReadClipping();
    EXPECT_EQ(valueOf(clipping, "x"), "0");
    EXPECT_EQ(valueOf(clipping, "x_inverse"), "0");

    panel.click("Clipping");
    panel.typeInto("Value X-:", "0.9");   // no longer limited by the old 0.3
    panel.typeInto("Value Y+: ", "2");    // clamped, and the slab of 0.001 stays
    panel.click("Clipping");
    clipping = saveAndReadClipping();
    EXPECT_EQ(valueOf(clipping, "x"), "0.9");
    EXPECT_EQ(valueOf(clipping, "y_inverse"), "0.999");
}

}   // namespace
