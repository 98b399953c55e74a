/*
 * Tests the panel's controls by calling their methods directly, with no mouse or screen. Spinners,
 * translations and text fields write into variables owned by the test, so most checks read those
 * variables rather than the control. Tree tests build nested controls through add and follow how
 * enabling spreads downwards. The file browser tests use a temporary folder and change the working
 * directory of the process, which the fixture restores.
 */
#include "panel/file_listing.h"
#include "panel/widgets.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(PanelSpinner, TypedValuesAreClampedToTheLimitsAndBadTextIsIgnored)
{
    struct Case {
        const char* text;
        bool accepted;
        float value;
    };
    // The rows run in order on one spinner: the rejected texts expect 0.25 because the row "0.25 "
    // left it there. A trailing space is accepted, a trailing letter is not, and "inf" is refused
    // rather than clamped.
    const Case cases[] = {
        {"0.5", true, 0.5f},
        {"5", true, 1.0f},
        {"-3", true, 0.0001f},
        {"1e-9", true, 0.0001f},
        {"0.25 ", true, 0.25f},
        {"abc", false, 0.25f},
        {"", false, 0.25f},
        {"0.5x", false, 0.25f},
        {"inf", false, 0.25f},
    };
    float live = 0.005f;
    Spinner spinner(nullptr, "Step-Size", 28, &live);
    spinner.setFloatLimits(0.0001f, 1.0f);
    for (const Case& c : cases) {
        EXPECT_EQ(spinner.applyText(c.text), c.accepted) << c.text;
        EXPECT_FLOAT_EQ(live, c.value) << c.text;
    }
}

TEST(PanelSpinner, NewLimitsClampTheCurrentValue)
{
    float live = 0.9f;
    Spinner spinner(nullptr, "Value X-:", 37, &live);
    spinner.setFloatLimits(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(live, 0.9f);
    spinner.setFloatLimits(0.0f, 0.699f);
    EXPECT_FLOAT_EQ(live, 0.699f);
    // Reversed limits are swapped to 0.2 and 0.5, and the current 0.699 is then clamped to 0.5.
    spinner.setFloatLimits(0.5f, 0.2f);   // given the wrong way round
    EXPECT_FLOAT_EQ(spinner.lowLimit(), 0.2f);
    EXPECT_FLOAT_EQ(spinner.highLimit(), 0.5f);
    EXPECT_FLOAT_EQ(live, 0.5f);
    spinner.setFloatValue(-1.0f);
    EXPECT_FLOAT_EQ(live, 0.2f);
}

TEST(PanelSpinner, IntSpinnerTruncatesAndSaturates)
{
    int live = 1;
    Spinner spinner(nullptr, "Nr.:", 3, &live);
    EXPECT_FALSE(spinner.hasLimits());
    // The fraction is dropped, not rounded: 2.7 gives 2.
    EXPECT_TRUE(spinner.applyText("2.7"));
    EXPECT_EQ(live, 2);
    EXPECT_TRUE(spinner.applyText("-4"));
    EXPECT_EQ(live, -4);   // no limits: the action of id 3 corrects it
    // Converting a float this large to int is undefined in C++, so the value has to be limited to
    // INT_MAX before the conversion.
    EXPECT_TRUE(spinner.applyText("1e20"));
    EXPECT_EQ(live, INT_MAX);
    EXPECT_EQ(spinner.valueText(), std::to_string(INT_MAX));
}

TEST(PanelSpinner, DraggingChangesBySpeedPerPixel)
{
    int slice = 10;
    Spinner sliceSpinner(nullptr, "Nr.:", 3, &slice);
    // At 0.3 per pixel, 3 pixels make 0.9, which is kept for later. One more makes 1.2: a step of
    // one with 0.2 left. Ten back make 0.2 - 3 = -2.8, so the slice drops by two, from 11 to 9.
    sliceSpinner.setSpeed(0.3f);
    EXPECT_FALSE(sliceSpinner.applyDrag(3.0f));   // 0.9 of a slice: not yet one
    EXPECT_EQ(slice, 10);
    EXPECT_TRUE(sliceSpinner.applyDrag(1.0f));
    EXPECT_EQ(slice, 11);
    EXPECT_TRUE(sliceSpinner.applyDrag(-10.0f));   // 0.2 left over, minus 3: two slices back
    EXPECT_EQ(slice, 9);

    float step = 0.5f;
    Spinner stepSpinner(nullptr, "Step-Size", 28, &step);
    stepSpinner.setFloatLimits(0.0001f, 1.0f);
    // For a float the speed is scaled down by a further 100: 10 pixels at 0.2 add 0.02. The 1000
    // pixels that follow would add 2 and stop at the limit of 1.
    stepSpinner.setSpeed(0.2f);
    EXPECT_TRUE(stepSpinner.applyDrag(10.0f));
    EXPECT_NEAR(step, 0.52f, 1e-6f);
    EXPECT_TRUE(stepSpinner.applyDrag(1000.0f));
    EXPECT_FLOAT_EQ(step, 1.0f);
    // The return value tells whether the value changed, so pushing against the limit gives false.
    EXPECT_FALSE(stepSpinner.applyDrag(5.0f));   // already at the limit
}

TEST(PanelControlTree, EnablingAndDisablingActOnTheControlAndAllItsChildren)
{
    PanelWindow window;
    Panel* outer = window.add<Panel>("Volume Rendering Options");
    Rollout* rollout = outer->add<Rollout>("Rendering", true);
    Panel* inner = rollout->add<Panel>("Step-Mode");
    float step = 0.005f;
    Spinner* spinner = inner->add<Spinner>("Step-Size", 28, &step);

    outer->disable();
    EXPECT_FALSE(rollout->isEnabled());
    EXPECT_FALSE(spinner->isEnabled());
    // The spinner is now disabled twice, by its ancestor and by itself. One enable from above
    // undoes both, so the state is a plain flag and not a count.
    spinner->disable();
    outer->enable();
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(spinner->isEnabled());   // enabling a parent enables its children again
    spinner->disable();
    EXPECT_FALSE(spinner->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_EQ(spinner->parent(), inner);
    ASSERT_EQ(outer->children().size(), 1u);
}

TEST(PanelControlTree, RolloutsOpenAndCloseFromCodeAndTextsChange)
{
    PanelWindow window;
    Rollout* rollout = window.add<Rollout>("Camera", true);
    EXPECT_TRUE(rollout->isOpen());
    rollout->close();
    EXPECT_FALSE(rollout->isOpen());
    rollout->open();
    EXPECT_TRUE(rollout->isOpen());

    StaticText* caption = rollout->add<StaticText>("Choose X-Slice [no data loaded]");
    caption->setText("Choose Y-Slice [1...64]");
    EXPECT_EQ(caption->label(), "Choose Y-Slice [1...64]");

    char buffer[8] = "";
    // Eight bytes hold seven characters and the terminating zero, which is why "options.xml" ends
    // up as "options".
    EditText* field = rollout->add<EditText>("Filename: ", 25, buffer, 8);
    field->setText("options.xml");   // longer than the buffer: cut, never overrun
    EXPECT_EQ(field->text(), "options");
}

TEST(PanelTranslation, ValuesChangeBySpeedTimesPointerMovement)
{
    float pan[2] = {0.0f, 0.0f};
    Translation xy(nullptr, "Translation", 34, Translation::XY, pan);
    xy.setSpeed(0.005f);
    // Screen y grows downwards, so -20 pixels is upwards and adds 20 * 0.005 = 0.1 to the second
    // value.
    EXPECT_TRUE(xy.applyPointerDelta(10.0f, -20.0f));   // right and up
    EXPECT_FLOAT_EQ(pan[0], 0.05f);
    EXPECT_FLOAT_EQ(pan[1], 0.1f);
    EXPECT_FALSE(xy.applyPointerDelta(0.0f, 0.0f));

    float zoom = 1.0f;
    Translation z(nullptr, "Zoom", 23, Translation::Z, &zoom);
    z.setSpeed(0.005f);
    EXPECT_FALSE(z.applyPointerDelta(30.0f, 0.0f));   // sideways does not zoom
    // Moving down reduces the value: 1 - 40 * 0.005 = 0.8.
    EXPECT_TRUE(z.applyPointerDelta(0.0f, 40.0f));    // down
    EXPECT_FLOAT_EQ(zoom, 0.8f);
}

class PanelFileBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Choosing a folder changes the working directory of the whole process, so the old one is
        // remembered here.
        previous = fs::current_path();
        fs::create_directories(root / "beta");
        fs::create_directories(root / "Alpha");
        std::ofstream(root / "zeta.dat") << "x";
        std::ofstream(root / "a.xml") << "x";
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the temporary folder is no longer the current
        // directory when it is removed.
        fs::current_path(previous);
    }
    fs::path previous;
    // Must stay declared before root, a reference initialised from temp.path().
    TempFolder temp{"kestrane_panel_browser"};
    const fs::path& root = temp.path();
};

TEST_F(PanelFileBrowserTest, ListsParentThenFoldersThenFilesSorted)
{
    std::vector<BrowserEntry> entries = listDirectoryEntries(root.string());
    std::vector<std::string> shown;
    for (const BrowserEntry& e : entries)
        shown.push_back(e.display());
    EXPECT_EQ(shown, (std::vector<std::string>{"../", "Alpha/", "beta/", "a.xml", "zeta.dat"}));
    // A folder that cannot be read still yields one entry instead of an error.
    EXPECT_EQ(listDirectoryEntries((root / "missing").string()).size(), 1u);
}

TEST_F(PanelFileBrowserTest, FoldersChangeTheWorkingDirectoryAndFilesAreChosen)
{
    fs::current_path(root);
    FileBrowser browser(nullptr, "", 16);
    // choose returns true when a file was picked; for a folder it returns false, whether or not it
    // could be entered.
    EXPECT_FALSE(browser.choose("beta", true));
    // The current directory is reported with links resolved, so the expected path is made
    // canonical too in case the temporary folder lies behind one.
    EXPECT_EQ(fs::current_path(), fs::canonical(root / "beta"));
    EXPECT_FALSE(browser.choose("..", true));
    EXPECT_FALSE(browser.choose("gone", true));   // cannot enter: stays where it is
    EXPECT_EQ(fs::current_path(), fs::canonical(root));
    EXPECT_TRUE(browser.chosenFile().empty());
    EXPECT_TRUE(browser.choose("zeta.dat", false));
    EXPECT_EQ(browser.chosenFile(), "zeta.dat");
}
