// Whole panel frames on a real ImGui context without a window: input goes through the
// panel's queue exactly as GLUT delivers it, and the controls are found by the layout.
#include "panel/widgets.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

namespace {

class HeadlessPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        PanelWindow::configureImGui();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(320.0f, 700.0f);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    void TearDown() override { ImGui::DestroyContext(context); }

    std::vector<int> frame()
    {
        panel.applyQueuedInput();
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        panel.buildControls();
        ImGui::Render();
        return panel.takeReports();
    }
    // Frames until the queue is drained, plus one, as the subwindow redraws itself.
    std::vector<int> settle()
    {
        std::vector<int> ids = frame();
        while (!panel.input().empty()) {
            std::vector<int> more = frame();
            ids.insert(ids.end(), more.begin(), more.end());
        }
        std::vector<int> last = frame();
        ids.insert(ids.end(), last.begin(), last.end());
        return ids;
    }
    const LayoutEntry* find(const std::string& label) const
    {
        for (const LayoutEntry& e : panel.layout())
            if (e.label == label)
                return &e;
        return nullptr;
    }
    // A scripted click: move, press and release all arrive before the next frame.
    void click(const std::string& label)
    {
        const LayoutEntry* e = find(label);
        ASSERT_NE(e, nullptr) << label;
        int x = e->x + e->width / 2, y = e->y + e->height / 2;
        panel.input().pushGlutMotion(x, y);
        panel.input().pushGlutMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, 0);
        panel.input().pushGlutMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y, 0);
    }
    void type(const std::string& text)
    {
        for (char c : text)
            panel.input().pushGlutKeyboard(static_cast<unsigned char>(c), 0);
    }

    ImGuiContext* context = nullptr;
    PanelWindow panel;
};

}   // namespace

TEST_F(HeadlessPanel, ScriptedClicksAreNotLostAndReportAfterTheValueIsWritten)
{
    int axis = 0, lighting = 0;
    panel.add<Checkbox>("Enable Lighting (only Compositing)", 43, &lighting);
    RadioGroup* group = panel.add<RadioGroup>(2, &axis);
    group->addButton("X-Direction");
    group->addButton("Y-Direction");
    group->addButton("Z-Direction");
    panel.add<Button>("Screenshot", 31);
    settle();

    click("Screenshot");
    EXPECT_EQ(settle(), std::vector<int>{31});
    click("Enable Lighting (only Compositing)");
    EXPECT_EQ(settle(), std::vector<int>{43});
    EXPECT_EQ(lighting, 1);
    click("Z-Direction");
    click("Y-Direction");   // two clicks queued at once: both arrive, in order
    EXPECT_EQ(settle(), (std::vector<int>{2, 2}));
    EXPECT_EQ(axis, 1);
}

TEST_F(HeadlessPanel, DisabledControlsAreGreyedInTheLayoutAndTakeNoInput)
{
    int showAxis = 0;
    Panel* options = panel.add<Panel>("Additional Options");
    options->add<Checkbox>("Show axis", 32, &showAxis);
    options->disable();
    settle();
    const LayoutEntry* box = find("Show axis");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->enabled);
    EXPECT_EQ(box->id, 32);

    click("Show axis");
    EXPECT_TRUE(settle().empty());
    EXPECT_EQ(showAxis, 0);
    options->enable();
    settle();
    click("Show axis");
    EXPECT_EQ(settle(), std::vector<int>{32});
    EXPECT_EQ(showAxis, 1);
}

TEST_F(HeadlessPanel, RolloutHeadersToggleTheirStateAndHideTheirChildren)
{
    int applied = 0;
    Rollout* rollout = panel.add<Rollout>("Slicing", true);
    rollout->add<Checkbox>("Apply Transfer function", 44, &applied);
    settle();
    ASSERT_NE(find("Apply Transfer function"), nullptr);

    click("Slicing");
    settle();
    EXPECT_FALSE(rollout->isOpen());
    EXPECT_EQ(find("Apply Transfer function"), nullptr);
    rollout->open();
    settle();
    EXPECT_NE(find("Apply Transfer function"), nullptr);
}

TEST_F(HeadlessPanel, TypingIntoASpinnerCommitsClampedOnEnterOrLeavingAndShowsCodeChanges)
{
    float iso = 0.0f;
    Spinner* spinner = panel.add<Spinner>("ISO-Value", 35, &iso);
    spinner->setFloatLimits(0.0f, 1.0f);
    settle();

    click("ISO-Value");   // the field: its text is selected, typing replaces it
    settle();
    type("7.5");
    EXPECT_TRUE(settle().empty());   // nothing is committed while typing
    EXPECT_FLOAT_EQ(iso, 0.0f);
    type("\r");
    EXPECT_EQ(settle(), std::vector<int>{35});
    EXPECT_FLOAT_EQ(iso, 1.0f);

    iso = 0.25f;   // changed by code: the next frame shows it, and editing starts from it
    settle();
    click("ISO-Value");
    settle();
    panel.input().pushGlutSpecial(GLUT_KEY_END, 0);
    type("5\r");
    EXPECT_EQ(settle(), std::vector<int>{35});
    EXPECT_FLOAT_EQ(iso, 0.255f);

    click("ISO-Value");   // leaving the field (a click in the main window) commits as well
    settle();
    type("0.5");
    settle();
    PanelEvent defocus;
    defocus.kind = PanelEvent::Defocus;
    panel.input().push(defocus);
    EXPECT_EQ(settle(), std::vector<int>{35});
    EXPECT_FLOAT_EQ(iso, 0.5f);
}

TEST_F(HeadlessPanel, TextFieldWritesTheBufferAndReportsEachEdit)
{
    char name[32] = "";
    EditText* field = panel.add<EditText>("Filename: ", 25, name, sizeof name);
    field->setText("options.xml");
    field->setWidth(180);
    settle();
    const LayoutEntry* e = find("Filename: ");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->width, 180);

    click("Filename: ");
    settle();
    type("b.xml");
    std::vector<int> ids = settle();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 25), 5);
    EXPECT_STREQ(name, "b.xml");
    type(std::string(40, 'x'));   // more than the buffer holds: the field stops accepting
    settle();
    EXPECT_EQ(std::string(name), "b.xml" + std::string(26, 'x'));
}

// GLUT may deliver the move onto a control and the press in one panel frame: the jump of the
// pointer is not a drag, so an arrow click still steps once and a click on a translation
// control moves nothing.
TEST_F(HeadlessPanel, APressThatArrivesWithAPointerJumpIsNotADrag)
{
    int slice = 1;
    float zoom = 1.0f;
    Spinner* spinner = panel.add<Spinner>("Nr.:", 3, &slice);
    spinner->setSpeed(0.3f);
    panel.add<Translation>("Zoom", 23, Translation::Z, &zoom)->setSpeed(0.005f);
    panel.input().pushGlutMotion(300, 690);   // far from both controls
    settle();

    const LayoutEntry* field = find("Nr.:");
    ASSERT_NE(field, nullptr);
    int x = field->x + field->width + 8, y = field->y + field->height / 2;   // the up arrow
    panel.input().pushGlutMotion(x, y);
    panel.input().pushGlutMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, 0);
    panel.input().pushGlutMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y, 0);
    EXPECT_EQ(settle(), std::vector<int>{3});
    EXPECT_EQ(slice, 2);

    panel.input().pushGlutMotion(300, 690);
    settle();
    click("Zoom");
    EXPECT_TRUE(settle().empty());
    EXPECT_FLOAT_EQ(zoom, 1.0f);
}
