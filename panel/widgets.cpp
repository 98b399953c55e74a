// Index of this file:
// [SECTION] Panel-wide state
// [SECTION] Control
// [SECTION] Panel
// [SECTION] Rollout
// [SECTION] RadioGroup
// [SECTION] Spinner
// [SECTION] Checkbox
// [SECTION] Button, text, layout
// [SECTION] EditText
// [SECTION] Rotation
// [SECTION] Translation
// [SECTION] FileBrowser
// [SECTION] PanelWindow: frames and input
// [SECTION] GLUT callbacks of the panel and the main window
// [SECTION] PanelWindow: its windows and the render area

#include "panel/widgets.h"

#include "core/interactive_frames.h"
#include "panel/file_listing.h"
#include "scene/view_layout.h"

#include <GL/freeglut.h>
#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

// [SECTION] Panel-wide state --------------------------------------------------------------

PanelWindow panelWindow;

namespace {

constexpr float spinnerFieldWidth = 70.0f;
constexpr float floatDragRate = 0.01f;   // value per pixel at speed 1
constexpr int browserRows = 10;

// Set only while buildControls runs draw; recordRect records nothing when it is null.
PanelWindow* framePanel = nullptr;   // the panel whose frame is being built
// Whether a rotation or translation control is held in the frame being built: the camera's and
// the light's controls are the drags that interactive frames follow.
bool viewDragInFrame = false;

// GLUT callbacks carry no user pointer, so the main window's handlers are kept here for the
// wrappers further down. Each wrapper tests for null, so a handler may be left out.
void (*mainKeyboard)(unsigned char, int, int) = nullptr;
void (*mainSpecial)(int, int, int) = nullptr;
void (*mainMouse)(int, int, int, int) = nullptr;
void (*mainReshapeCallback)(int, int) = nullptr;

}   // namespace

// [SECTION] Control -----------------------------------------------------------------------

Control::Control(Control* parent, std::string label, int id)
    : labelText(std::move(label))
    , controlId(id)
    , parentControl(parent)
{
}

Control::~Control() = default;

// Like GLUI, enabling or disabling a control does the same to all of its children.
void Control::enable()
{
    setEnabled(true);
    requestRedraw();
}

void Control::disable()
{
    setEnabled(false);
    requestRedraw();
}

// Overwrites the flag of the whole subtree, so enabling a parent also enables a child that had
// been disabled on its own. No redraw is requested here; enable and disable ask for one after the
// subtree is done.
void Control::setEnabled(bool state)
{
    enabled = state;
    for (auto& child : childControls)
        child->setEnabled(state);
}

// A child can be enabled on its own below a disabled parent, so its own flag is not enough: every
// ancestor must be enabled too.
bool Control::isEnabled() const
{
    for (const Control* c = this; c; c = c->parentControl)
        if (!c->enabled)
            return false;
    return true;
}

// The topmost control need not be a PanelWindow; the cast then gives null, which the callers test
// for. The const_cast lets const methods such as requestRedraw reach the panel's non-const
// postRedisplay.
PanelWindow* Control::rootPanel() const
{
    const Control* c = this;
    while (c->parentControl)
        c = c->parentControl;
    return dynamic_cast<PanelWindow*>(const_cast<Control*>(c));
}

void Control::requestRedraw() const
{
    if (PanelWindow* panel = rootPanel())
        panel->postRedisplay();
}

// Only queues the id. displayFrame takes the queue after the frame has been drawn and dispatch
// then runs the callback, so an action can change controls without disturbing a half-built ImGui
// frame.
void Control::report()
{
    if (PanelWindow* panel = rootPanel())
        panel->queueReport(controlId);
}

void Control::drawControl()
{
    // The object's address opens an ID scope of its own, so controls can share ImGui labels such
    // as "##value" or "##arrow" without clashing.
    ImGui::PushID(this);
    // The flag is copied so that BeginDisabled and EndDisabled stay paired even if it changes
    // during draw. Testing the control's own flag is enough, because a disabled ancestor has
    // already opened its own disabled block around this call.
    bool disabled = !enabled;
    if (disabled)
        ImGui::BeginDisabled();
    draw();
    if (disabled)
        ImGui::EndDisabled();
    ImGui::PopID();
}

void Control::drawChildren()
{
    bool columns = std::any_of(childControls.begin(), childControls.end(),
        [](const auto& c) { return dynamic_cast<Column*>(c.get()) != nullptr; });
    if (!columns) {
        for (auto& child : childControls)
            child->drawControl();
        return;
    }
    // Each run of siblings between columns is one group, placed side by side.
    ImGui::BeginGroup();
    // A Column only marks a break and is not drawn itself. The children A, Column, B, C give one
    // group with A and, 12 pixels to its right, a second one with B above C.
    for (auto& child : childControls) {
        if (dynamic_cast<Column*>(child.get())) {
            ImGui::EndGroup();
            ImGui::SameLine(0.0f, 12.0f);
            ImGui::BeginGroup();
        } else {
            child->drawControl();
        }
    }
    ImGui::EndGroup();
}

// Reads the rectangle of the last ImGui item, so it must be called straight after the item it
// describes, before another one is submitted.
void Control::recordItem(const std::string& label, int id) const
{
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    recordRect(label, id, min.x, min.y, max.x, max.y);
}

void Control::recordRect(const std::string& label, int id, float x0, float y0, float x1, float y1) const
{
    if (!framePanel)
        return;
    // Only the part that is on screen can be clicked: clip to the current clip rectangle.
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    ImVec2 clipMin = drawList->GetClipRectMin(), clipMax = drawList->GetClipRectMax();
    x0 = std::max(x0, clipMin.x);
    y0 = std::max(y0, clipMin.y);
    x1 = std::min(x1, clipMax.x);
    y1 = std::min(y1, clipMax.y);
    // Clipping can leave a negative size: an item from y 300 to 320 in a clip rectangle ending at
    // 290 gets y1 = 290, so its height is -10 and it is left out of the layout.
    if (x1 - x0 < 1.0f || y1 - y0 < 1.0f)
        return;
    LayoutEntry entry;
    entry.id = id;
    entry.enabled = isEnabled();
    // The corner is rounded down and the size to the nearest pixel: x0 = 10.6 and x1 = 30.4 give x
    // = 10 and width = 20.
    entry.x = static_cast<int>(std::floor(x0));
    entry.y = static_cast<int>(std::floor(y0));
    entry.width = static_cast<int>(std::lround(x1 - x0));
    entry.height = static_cast<int>(std::lround(y1 - y0));
    entry.label = label;
    framePanel->recordLayout(entry);
}

// [SECTION] Panel -------------------------------------------------------------------------

Panel::Panel(Control* parent, std::string label, bool framed)
    : Control(parent, std::move(label), 0)
    , framed(framed)
{
}

void Panel::draw()
{
    if (!framed) {
        // The group makes the children count as one item, so recordItem gets the rectangle around
        // all of them.
        ImGui::BeginGroup();
        drawChildren();
        ImGui::EndGroup();
        recordItem(labelText, 0);
        return;
    }
    // A one-cell table gives a bordered box whose contents are inset on both sides.
    ImVec2 start = ImGui::GetCursorScreenPos();
    // Position and width are taken before the table starts, because inside it the cursor and the
    // available width are those of the cell.
    float width = ImGui::GetContentRegionAvail().x;
    // EndTable may only be called when BeginTable returned true. Otherwise the children are
    // neither drawn nor recorded in this frame.
    if (!ImGui::BeginTable("##panel", 1, ImGuiTableFlags_BordersOuter | ImGuiTableFlags_PadOuterX))
        return;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    if (!labelText.empty())
        ImGui::TextUnformatted(labelText.c_str());
    drawChildren();
    ImGui::EndTable();
    // After the table the cursor stands one item spacing below it; taking that off gives the
    // bottom edge of the box.
    float end = ImGui::GetCursorScreenPos().y - ImGui::GetStyle().ItemSpacing.y;
    recordRect(labelText, 0, start.x, start.y, start.x + width, end);
}

// [SECTION] Rollout -----------------------------------------------------------------------

Rollout::Rollout(Control* parent, std::string label, bool open)
    : Control(parent, std::move(label), 0)
    , isOpenFlag(open)
{
}

void Rollout::open()
{
    isOpenFlag = true;
    requestRedraw();
}

void Rollout::close()
{
    isOpenFlag = false;
    requestRedraw();
}

void Rollout::draw()
{
    // Our flag overrides the state ImGui stores for the header in every frame, so open and close
    // take effect in the next one. The header returns the state after a possible click, which goes
    // back into the flag.
    ImGui::SetNextItemOpen(isOpenFlag, ImGuiCond_Always);
    isOpenFlag = ImGui::CollapsingHeader(labelText.c_str());   // a click toggles our state
    recordItem(labelText, 0);
    // The children of a closed rollout are not drawn, so they get no layout entries and cannot
    // report.
    if (!isOpenFlag)
        return;
    ImGui::Indent();
    drawChildren();
    ImGui::Unindent();
}

// [SECTION] RadioGroup --------------------------------------------------------------------

RadioGroup::RadioGroup(Control* parent, int id, int* live)
    : RadioGroup(parent, id, [live] { return *live; }, [live](int value) { *live = value; })
{
}

// The constructor with a live pointer delegates here with two lambdas that read and write through
// it, so draw needs only one path. The variable must outlive the group.
RadioGroup::RadioGroup(Control* parent, int id, std::function<int()> read, std::function<void(int)> write)
    : Control(parent, "", id)
    , read(std::move(read))
    , write(std::move(write))
{
}

void RadioGroup::draw()
{
    // A button stands for its position: a click on the third one writes 2. If the value read
    // matches no position, no button is marked.
    for (size_t i = 0; i < buttons.size(); ++i) {
        int value = static_cast<int>(i);
        ImGui::PushID(value);
        // RadioButton also returns true for a click on the button already chosen, so a report does
        // not prove that the value changed.
        if (ImGui::RadioButton(buttons[i].c_str(), read() == value)) {
            write(value);
            report();
        }
        recordItem(buttons[i], controlId);
        ImGui::PopID();
    }
}

// [SECTION] Spinner -----------------------------------------------------------------------

Spinner::Spinner(Control* parent, std::string label, int id, int* live)
    : Control(parent, std::move(label), id)
    , intLive(live)
{
}

Spinner::Spinner(Control* parent, std::string label, int id, float* live)
    : Control(parent, std::move(label), id)
    , floatLive(live)
{
}

// intLive decides which variable the spinner works on; floatLive is used only when intLive is
// null.
float Spinner::value() const { return intLive ? static_cast<float>(*intLive) : *floatLive; }

// Values pass unchanged until setFloatLimits has been called.
double Spinner::clamped(double v) const
{
    if (limited)
        v = std::min(std::max(v, static_cast<double>(low)), static_cast<double>(high));
    return v;
}

// Typed text, drags, arrow steps and the setters all store through this method. It does not
// report: draw does that when one of the apply methods returns true, so values set by the program
// trigger no action.
void Spinner::writeValue(double v)
{
    v = clamped(v);
    // The fraction is cut off towards zero, so 2.9 gives 2 and -2.9 gives -2. The range is
    // enforced before the cast because converting a double outside the int range is undefined.
    if (intLive)
        *intLive = static_cast<int>(std::min(std::max(std::trunc(v), double(INT_MIN)), double(INT_MAX)));
    else
        *floatLive = static_cast<float>(std::min(std::max(v, -double(FLT_MAX)), double(FLT_MAX)));
    requestRedraw();
}

// The limits may come in either order: (1, 0) gives low 0 and high 1. The current value is pulled
// into the range at once, so 1.5 becomes 1, without a report.
void Spinner::setFloatLimits(float lowLimit, float highLimit)
{
    low = std::min(lowLimit, highLimit);
    high = std::max(lowLimit, highLimit);
    limited = true;
    writeValue(value());
}

void Spinner::setFloatValue(float v) { writeValue(v); }

void Spinner::setSpeed(float s) { speed = s; }

// Accepts the text only if all of it is one finite number, with trailing blanks allowed: "12 " is
// stored, while "12a", "nan" and an empty field are refused and leave the value as it was.
bool Spinner::applyText(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v))
        return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0')
        return false;   // not a number: the field shows the old value again
    writeValue(v);
    return true;
}

bool Spinner::applyDrag(float pixels)
{
    float before = value();
    if (intLive) {
        // Small movements add up in a remainder instead of being lost. At speed 0.25, 3 pixels
        // give 0.75 and no change; 3 more give 1.5, so the value rises by 1 and 0.5 is kept.
        // Truncation makes this work the same way downwards.
        intRemainder += static_cast<double>(pixels) * speed;
        double whole = std::trunc(intRemainder);
        intRemainder -= whole;
        if (whole != 0.0)
            writeValue(static_cast<double>(*intLive) + whole);
    } else {
        // At speed 1, a drag of 10 pixels changes the value by 0.1.
        writeValue(static_cast<double>(*floatLive) + static_cast<double>(pixels) * speed * floatDragRate);
    }
    // Compared after storing, so pulling further against a limit returns false and causes no
    // report.
    return value() != before;
}

// An int steps by 1 whatever the speed; a float steps by as much as one pixel of dragging, 0.01 at
// speed 1.
bool Spinner::applyStep(int direction)
{
    float before = value();
    if (intLive)
        writeValue(static_cast<double>(*intLive) + direction);
    else
        writeValue(static_cast<double>(*floatLive) + direction * speed * floatDragRate);
    return value() != before;
}

// The %g format keeps six significant digits: 0.1234567 is shown as 0.123457, and an edit starts
// from that shorter text.
std::string Spinner::valueText() const
{
    char text[64];
    if (intLive)
        std::snprintf(text, sizeof text, "%d", *intLive);
    else
        std::snprintf(text, sizeof text, "%g", static_cast<double>(*floatLive));
    return text;
}

void Spinner::draw()
{
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(labelText.c_str());
    ImGui::SameLine();
    if (!editing) {   // not being typed into: show the live variable
        std::string shown = valueText();
        std::snprintf(editText, sizeof editText, "%s", shown.c_str());
    }
    ImGui::SetNextItemWidth(spinnerFieldWidth);
    ImGui::InputText("##value", editText, sizeof editText,
        ImGuiInputTextFlags_CharsScientific | ImGuiInputTextFlags_AutoSelectAll);
    recordItem(labelText, controlId);
    // Kept for the next frame: while the field is active its text belongs to the user and must not
    // be refreshed from the live variable.
    editing = ImGui::IsItemActive();
    // The number is stored once, when an edited field is left, not at each key. The next frame
    // refreshes the text, which then shows the limited value, or the old one if the input was
    // refused.
    if (ImGui::IsItemDeactivatedAfterEdit() && applyText(editText))
        report();

    // The arrows step on a click and spin the value while dragged (right or up increases).
    const ImGuiDir directions[2] = {ImGuiDir_Up, ImGuiDir_Down};
    for (int i = 0; i < 2; ++i) {
        ImGui::SameLine(0.0f, 2.0f);
        ImGui::PushID(i);
        ImGui::ArrowButton("##arrow", directions[i]);
        ImGui::PopID();
        // The press frame's pointer delta is the jump onto the arrow, not a drag.
        if (ImGui::IsItemActivated()) {
            // One flag serves both arrows, since ImGui has at most one active item. Each press
            // starts with it cleared.
            arrowDragged = false;
        } else if (ImGui::IsItemActive()) {
            ImVec2 delta = ImGui::GetIO().MouseDelta;
            // Screen y grows downwards, so it is subtracted: 3 pixels right and 2 up arrive as (3,
            // -2) and give 5.
            float pixels = delta.x - delta.y;
            if (pixels != 0.0f) {
                // Set even when the value does not change, so that letting go after a drag against
                // a limit is not taken for a click.
                arrowDragged = true;
                if (applyDrag(pixels))
                    report();
            }
        }
        // A click counts on release, with the pointer still over the arrow and no drag since the
        // press; moving off before letting go cancels it.
        if (ImGui::IsItemDeactivated() && !arrowDragged && ImGui::IsItemHovered() &&
            applyStep(i == 0 ? 1 : -1))
            report();
    }
}

// [SECTION] Checkbox ----------------------------------------------------------------------

Checkbox::Checkbox(Control* parent, std::string label, int id, int* live)
    : Control(parent, std::move(label), id)
    , live(live)
{
}

void Checkbox::draw()
{
    // Any nonzero value shows as checked, but a click stores exactly 1 or 0.
    bool checked = *live != 0;
    if (ImGui::Checkbox(labelText.c_str(), &checked)) {
        *live = checked ? 1 : 0;
        report();
    }
    recordItem(labelText, controlId);
}

// [SECTION] Button, text, layout ----------------------------------------------------------

Button::Button(Control* parent, std::string label, int id)
    : Control(parent, std::move(label), id)
{
}

void Button::draw()
{
    if (ImGui::Button(labelText.c_str()))
        report();
    recordItem(labelText, controlId);
}

StaticText::StaticText(Control* parent, std::string text)
    : Control(parent, std::move(text), 0)
{
}

void StaticText::setText(const std::string& text)
{
    labelText = text;
    requestRedraw();
}

void StaticText::draw()
{
    ImGui::TextUnformatted(labelText.c_str());
    recordItem(labelText, 0);
}

Separator::Separator(Control* parent)
    : Control(parent, "", 0)
{
}

void Separator::draw() { ImGui::Separator(); }

Column::Column(Control* parent)
    : Control(parent, "", 0)
{
}

// Nothing to draw: drawChildren recognises a Column by its type and uses it only to start a new
// group.
void Column::draw() { }

// [SECTION] EditText ----------------------------------------------------------------------

EditText::EditText(Control* parent, std::string label, int id, char* buffer, int capacity)
    : Control(parent, std::move(label), id)
    , buffer(buffer)
    , capacity(capacity)
{
}

void EditText::setText(const std::string& text)
{
    // Without this test a capacity of 0 would turn capacity - 1 into a huge size_t and the copy
    // would run past the buffer.
    if (capacity <= 0)
        return;
    // One byte is kept for the terminator: a capacity of 1024 takes at most 1023 bytes, and longer
    // text is cut.
    size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    requestRedraw();
}

void EditText::setWidth(int pixels)
{
    widthPixels = pixels;
    requestRedraw();
}

// The id is reported at each change of the text while typing, unlike Spinner, which waits until
// the field is left.
void EditText::draw()
{
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(labelText.c_str());
    ImGui::SameLine();
    // ImGui measures a negative width from the right edge, so -FLT_MIN stretches the field over
    // the rest of the line when no width has been set.
    ImGui::SetNextItemWidth(widthPixels > 0 ? static_cast<float>(widthPixels) : -FLT_MIN);
    // The field edits the live buffer in place and never holds more than it can take.
    if (ImGui::InputText("##text", buffer, static_cast<size_t>(capacity), ImGuiInputTextFlags_AutoSelectAll))
        report();
    recordItem(labelText, controlId);
}

// [SECTION] Rotation ----------------------------------------------------------------------

Rotation::Rotation(Control* parent, std::string label, int id, float* matrix16)
    : Control(parent, std::move(label), id)
    , matrix(matrix16)
{
}

// Starts a drag from the current matrix; the coordinates are relative to the control's top-left
// corner. It must run before moveTo. Because it stores the press point, the moveTo call in the
// same frame sees no movement and does not report.
void Rotation::press(float x, float y)
{
    drag.begin(x, y, side, matrix);
    lastX = x;
    lastY = y;
}

// Frames are also drawn while the pointer rests with the button down; returning false for those
// avoids reports without a change.
bool Rotation::moveTo(float x, float y)
{
    if (x == lastX && y == lastY)
        return false;
    lastX = x;
    lastY = y;
    drag.update(x, y, side, matrix);
    return true;
}

// Centres the label below the control: 40 pixels of text under a width of 64 start 12 pixels in. A
// wider label starts at the control's left edge.
static void drawLabelBelow(const std::string& label, ImVec2 origin, float width)
{
    ImVec2 size = ImGui::CalcTextSize(label.c_str());
    ImGui::SetCursorScreenPos(
        ImVec2(origin.x + std::max(0.0f, (width - size.x) * 0.5f), ImGui::GetCursorScreenPos().y));
    ImGui::TextUnformatted(label.c_str());
}

void Rotation::draw()
{
    ImVec2 origin = ImGui::GetCursorScreenPos();
    // The invisible button supplies the hit area and the held state; the ball is only painted over
    // it. ImGui keeps the item active until release, so a drag may leave the square.
    ImGui::InvisibleButton("##arcball", ImVec2(side, side));
    recordItem(labelText, controlId);
    ImVec2 mouse = ImGui::GetIO().MousePos;
    if (ImGui::IsItemActivated())
        press(mouse.x - origin.x, mouse.y - origin.y);
    if (ImGui::IsItemActive() && moveTo(mouse.x - origin.x, mouse.y - origin.y))
        report();
    // Combined with the earlier value, so a control that is not held cannot erase the state of one
    // drawn before it in the same frame.
    viewDragInFrame = viewDragInFrame || ImGui::IsItemActive();

    // A shaded ball with the rotated axes, so the current orientation is visible.
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    float radius = side * 0.5f - 2.0f;
    ImVec2 centre(origin.x + side * 0.5f, origin.y + side * 0.5f);
    drawList->AddCircleFilled(centre, radius, ImGui::GetColorU32(ImGuiCol_FrameBg), 32);
    drawList->AddCircleFilled(ImVec2(centre.x - radius * 0.3f, centre.y - radius * 0.3f), radius * 0.35f,
        ImGui::GetColorU32(ImGuiCol_FrameBgHovered), 24);
    drawList->AddCircle(centre, radius, ImGui::GetColorU32(ImGuiCol_Border), 32);
    const ImU32 axisColours[3] = {
        IM_COL32(200, 40, 40, 255), IM_COL32(40, 160, 40, 255), IM_COL32(40, 40, 200, 255)};
    for (int axis = 0; axis < 3; ++axis) {
        // Elements axis * 4 onwards hold the direction the axis is turned to, and only x and y are
        // used, so the ball is seen along z. With an identity matrix the x axis points right, y
        // points up and z shrinks to a point in the centre.
        const float* column = matrix + axis * 4;
        ImVec2 tip(centre.x + column[0] * radius * 0.9f, centre.y - column[1] * radius * 0.9f);
        // The detour through GetColorU32 applies the style's alpha, so the axes fade with the rest
        // when the control is disabled.
        drawList->AddLine(
            centre, tip, ImGui::GetColorU32(ImGui::ColorConvertU32ToFloat4(axisColours[axis])), 2.0f);
    }
    drawLabelBelow(labelText, origin, side);
}

// [SECTION] Translation -------------------------------------------------------------------

Translation::Translation(Control* parent, std::string label, int id, Kind kind, float* live)
    : Control(parent, std::move(label), id)
    , kind(kind)
    , live(live)
{
}

// For XY, live must point to two floats in a row; the other kind uses one and ignores sideways
// movement. With speed 0.5, a delta of (4, -6) adds 2 to live[0] and 3 to live[1].
bool Translation::applyPointerDelta(float dx, float dy)
{
    if (kind == XY) {
        if (dx == 0.0f && dy == 0.0f)
            return false;
        live[0] += speed * dx;
        live[1] += speed * -dy;   // screen y grows downwards; the value grows upwards
        return true;
    }
    if (dy == 0.0f)
        return false;
    live[0] += speed * -dy;
    return true;
}

void Translation::draw()
{
    ImVec2 size = kind == XY ? ImVec2(64.0f, 64.0f) : ImVec2(36.0f, 64.0f);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##translation", size);
    recordItem(labelText, controlId);
    // Only movement while held counts: the press frame's delta is the jump onto the control.
    if (ImGui::IsItemActive() && !ImGui::IsItemActivated()) {
        ImVec2 delta = ImGui::GetIO().MouseDelta;
        if (applyPointerDelta(delta.x, delta.y))
            report();
    }
    viewDragInFrame = viewDragInFrame || ImGui::IsItemActive();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    ImVec2 end(origin.x + size.x, origin.y + size.y);
    ImU32 colour = ImGui::GetColorU32(ImGui::IsItemActive() ? ImGuiCol_FrameBgActive : ImGuiCol_FrameBg);
    drawList->AddRectFilled(origin, end, colour, 3.0f);
    drawList->AddRect(origin, end, ImGui::GetColorU32(ImGuiCol_Border), 3.0f);
    ImVec2 c(origin.x + size.x * 0.5f, origin.y + size.y * 0.5f);
    ImU32 arrow = ImGui::GetColorU32(ImGuiCol_Text);
    float a = 8.0f, r = std::min(size.x, size.y) * 0.5f - 4.0f;
    drawList->AddTriangleFilled(ImVec2(c.x, c.y - r), ImVec2(c.x - a * 0.6f, c.y - r + a),
        ImVec2(c.x + a * 0.6f, c.y - r + a), arrow);
    drawList->AddTriangleFilled(ImVec2(c.x, c.y + r), ImVec2(c.x + a * 0.6f, c.y + r - a),
        ImVec2(c.x - a * 0.6f, c.y + r - a), arrow);
    if (kind == XY) {
        drawList->AddTriangleFilled(ImVec2(c.x - r, c.y), ImVec2(c.x - r + a, c.y + a * 0.6f),
            ImVec2(c.x - r + a, c.y - a * 0.6f), arrow);
        drawList->AddTriangleFilled(ImVec2(c.x + r, c.y), ImVec2(c.x + r - a, c.y - a * 0.6f),
            ImVec2(c.x + r - a, c.y + a * 0.6f), arrow);
    }
    drawLabelBelow(labelText, origin, size.x);
}

// [SECTION] FileBrowser -------------------------------------------------------------------

namespace {

// The working directory, or "." when it cannot be named (removed or too long).
std::string currentFolderName()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string(".") : folder.string();
}

// The tail of text that fits width pixels, behind "...": the end of a path says most.
std::string shortenedFromLeft(const std::string& text, float width)
{
    if (ImGui::CalcTextSize(text.c_str()).x <= width)
        return text;
    const char* const ellipsis = "...";
    size_t start = 0;
    // Drops one byte at a time from the left until the rest fits behind the dots. If nothing fits,
    // the result is the dots alone.
    while (start < text.size() && ImGui::CalcTextSize((ellipsis + text.substr(start)).c_str()).x > width)
        ++start;
    // UTF-8 continuation bytes have the form 10xxxxxx. If the cut falls inside the two bytes C3
    // A9, the leftover A9 gives 0x80 under the mask and is skipped too.
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;   // never start inside a UTF-8 sequence
    return ellipsis + text.substr(start);
}

}   // namespace

FileBrowser::FileBrowser(Control* parent, std::string label, int id)
    : Control(parent, std::move(label), id)
{
}

bool FileBrowser::choose(const std::string& name, bool directory, bool asSeries)
{
    // With Ctrl held, the folder "scans" is itself the choice and is reported as "scans/"; without
    // Ctrl it is entered. The parent entry is excluded, so it leads upwards in both cases.
    if (directory && asSeries && name != "..") {
        chosen = name + "/";
        return true;
    }
    if (directory) {
        // This changes the working directory of the whole process, so relative paths used anywhere
        // later resolve against the new folder.
        if (chdir(name.c_str()) == 0)   // an entry that cannot be entered leaves the listing as it is
            requestRedraw();
        return false;
    }
    chosen = name;
    return true;
}

void FileBrowser::draw()
{
    const std::string folder = currentFolderName();
    const std::string folderLine = shortenedFromLeft(folder, ImGui::GetContentRegionAvail().x);
    ImGui::TextUnformatted(folderLine.c_str());
    recordItem(folderLine, controlId);

    // The folder is read again in each frame, so new or deleted files show up at the next redraw
    // without a refresh step.
    std::vector<BrowserEntry> entries = listDirectoryEntries(".");
    // Three entries give a list three rows high; above browserRows it stays at that height and
    // scrolls.
    float rows = static_cast<float>(std::min<size_t>(entries.size(), browserRows));
    float height = rows * ImGui::GetTextLineHeightWithSpacing() + ImGui::GetStyle().WindowPadding.y * 2.0f;
    ImGui::BeginChild("##files", ImVec2(-FLT_MIN, height), true);
    // The list keeps one scroll position for all folders: a new folder starts at its top.
    // The scroll takes effect in the next frame, so ask for one.
    if (folder != listedFolder) {
        listedFolder = folder;
        ImGui::SetScrollY(0.0f);
        requestRedraw();
    }
    for (const BrowserEntry& entry : entries) {
        std::string shown = entry.display();
        if (ImGui::Selectable(shown.c_str(), false)) {
            // KeyCtrl holds the modifiers of the last button, key or character event applied, here
            // the click itself. Entering a folder does not disturb this loop, which runs over a
            // list already read; the next frame lists the new folder.
            if (choose(entry.name, entry.directory, ImGui::GetIO().KeyCtrl))
                report();
        }
        recordItem(shown, controlId);
    }
    ImGui::EndChild();
    // After EndChild the child window is the last item, so this entry covers the list as a whole,
    // after the entries for its rows.
    recordItem(labelText, controlId);
}

// [SECTION] PanelWindow: frames and input -------------------------------------------------

PanelWindow::PanelWindow()
    : Control(nullptr, "", 0)
{
}

int PanelWindow::panelWidth() const { return panelPixelWidth; }

// Before create there is no window and the request is dropped, so controls can be built and
// changed beforehand.
void PanelWindow::postRedisplay()
{
    if (subWindowId)
        glutPostWindowRedisplay(subWindowId);
}

// The controls read their live variables while drawing, so a redraw is all it takes to show values
// changed elsewhere.
void PanelWindow::syncLiveVariables() { postRedisplay(); }

// True while a text field is being edited: the active item is then the one that owns ImGui's text
// input state. The test against 0 is needed because both IDs are 0 before the first edit. The
// panel's own context is read, whichever one is current.
bool PanelWindow::wantsKeyboard() const
{
    return context && context->ActiveId != 0 && context->ActiveId == context->InputTextState.ID;
}

void PanelWindow::draw()
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##panel", nullptr, flags))
        drawChildren();
    // ImGui requires End after Begin even when Begin returned false.
    ImGui::End();
}

void PanelWindow::applyQueuedInput()
{
    ImGuiIO& io = ImGui::GetIO();
    for (const PanelEvent& e : inputQueue.takeFrame()) {
        switch (e.kind) {
        case PanelEvent::Move:
            io.MousePos = ImVec2(static_cast<float>(e.x), static_cast<float>(e.y));
            break;
        case PanelEvent::Leave:
            // While a button is held the pointer is grabbed: keep dragging.
            if (std::none_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool d) { return d; }))
                io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            break;
        case PanelEvent::Button:
            io.MousePos = ImVec2(static_cast<float>(e.x), static_cast<float>(e.y));
            io.MouseDown[e.code] = e.down;
            break;
        case PanelEvent::Wheel:
            // Wheel events do not end a batch, so several notches can fall into one frame and are
            // added up.
            io.MouseWheel += e.wheel;
            break;
        case PanelEvent::Char:
            io.AddInputCharacter(static_cast<unsigned int>(e.code));
            break;
        case PanelEvent::Key:
            // An index outside KeysDown is dropped instead of being written past the array.
            if (e.code >= 0 && e.code < IM_ARRAYSIZE(io.KeysDown))
                io.KeysDown[e.code] = e.down;
            break;
        case PanelEvent::Defocus:
            defocusPending = true;
            break;
        }
        // Move and Leave events carry no modifiers; taking their default false would release Ctrl
        // or Shift in the middle of a drag.
        if (e.kind == PanelEvent::Button || e.kind == PanelEvent::Key || e.kind == PanelEvent::Char) {
            io.KeyCtrl = e.ctrl;
            io.KeyShift = e.shift;
            io.KeyAlt = e.alt;
        }
    }
}

void PanelWindow::buildControls()
{
    // This has to happen after the ImGui frame has started and before the controls are drawn, so
    // that the field notices in this frame that it has lost the focus and a spinner stores what
    // was typed.
    if (defocusPending) {   // a click in the main window ends the edit of a panel field
        ImGui::ClearActiveID();
        defocusPending = false;
    }
    frameLayout.clear();
    framePanel = this;
    viewDragInFrame = false;
    draw();
    framePanel = nullptr;
    // Passed on in each frame, held or not, so that the release ends the dragging state as well.
    interactiveFrames.setDragging(DragSource::ViewControl, viewDragInFrame);
}

// The swap empties the queue before any action runs, so each report is handled once, and one
// queued by an action waits for the next frame.
std::vector<int> PanelWindow::takeReports()
{
    std::vector<int> ids;
    ids.swap(reports);
    return ids;
}

// The frame number lets a reader of the layout file tell a new layout from the previous one. A
// failed write is ignored, and the next frame tries again.
void PanelWindow::finishFrame()
{
    ++frames;
    if (!layoutPath.empty())
        writeLayoutFile(layoutPath, layoutText(frames, frameLayout));
}

// GL calls and glutGet act on the current window, which is the panel's own during its display
// callback. Each action therefore runs with the main window current, and the previous window is
// restored afterwards.
void PanelWindow::dispatch(const std::vector<int>& ids)
{
    if (!callback)
        return;
    for (int id : ids) {
        int previous = glutGetWindow();
        if (mainWindowId)
            glutSetWindow(mainWindowId);
        callback(id);
        if (previous)
            glutSetWindow(previous);
    }
}

// The entries must agree with the indices that panelKeyIndex and pushGlutSpecial produce: letters
// in upper case, special keys offset by panelSpecialKeyBase. The letters listed are those ImGui
// needs for select all, copy, paste, cut, redo and undo.
static void setKeyMap(ImGuiIO& io)
{
    io.KeyMap[ImGuiKey_Tab] = '\t';
    io.KeyMap[ImGuiKey_LeftArrow] = panelSpecialKeyBase + GLUT_KEY_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = panelSpecialKeyBase + GLUT_KEY_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = panelSpecialKeyBase + GLUT_KEY_UP;
    io.KeyMap[ImGuiKey_DownArrow] = panelSpecialKeyBase + GLUT_KEY_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = panelSpecialKeyBase + GLUT_KEY_PAGE_UP;
    io.KeyMap[ImGuiKey_PageDown] = panelSpecialKeyBase + GLUT_KEY_PAGE_DOWN;
    io.KeyMap[ImGuiKey_Home] = panelSpecialKeyBase + GLUT_KEY_HOME;
    io.KeyMap[ImGuiKey_End] = panelSpecialKeyBase + GLUT_KEY_END;
    io.KeyMap[ImGuiKey_Insert] = panelSpecialKeyBase + GLUT_KEY_INSERT;
    io.KeyMap[ImGuiKey_Delete] = 127;
    io.KeyMap[ImGuiKey_Backspace] = 8;
    io.KeyMap[ImGuiKey_Space] = ' ';
    io.KeyMap[ImGuiKey_Enter] = 13;
    io.KeyMap[ImGuiKey_Escape] = 27;
    io.KeyMap[ImGuiKey_KeyPadEnter] = 13;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
}

void PanelWindow::configureImGui()
{
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;   // the layout is fixed: no imgui.ini in the working directory
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.IndentSpacing = 10.0f;
    style.DisabledAlpha = 0.4f;
    style.FrameBorderSize = 1.0f;
    setKeyMap(io);
}

// Draws one frame, and the order matters: input goes in before the ImGui frame starts, because
// that start turns button and key states into clicks, and actions run only after the frame is
// finished and on screen.
void PanelWindow::displayFrame()
{
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    applyQueuedInput();
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    // The panel installs its own reshape handler, which only asks for a redraw, so the size is
    // handed to ImGui here, before the frame starts.
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGLUT_NewFrame();   // also starts the ImGui frame
    buildControls();
    ImGui::Render();

    glViewport(0, 0, width, height);
    ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    glClearColor(background.x, background.y, background.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glutSwapBuffers();
    // Comes after the swap and before the actions, so the layout file describes the frame just
    // drawn and not what an action changes.
    finishFrame();

    std::vector<int> ids = takeReports();
    dispatch(ids);
    // More queued input, an action to show, or ImGui's first frames still settling sizes.
    if (!inputQueue.empty() || !ids.empty() || frames < 3)
        postRedisplay();
}

// [SECTION] GLUT callbacks of the panel and the main window -------------------------------

namespace {

// GLUT allows this query only inside keyboard, special and mouse callbacks, which is why the
// motion and entry handlers do not ask for modifiers.
int currentModifiers() { return glutGetModifiers(); }

void panelDisplay() { panelWindow.displayFrame(); }
void panelReshape(int, int) { panelWindow.postRedisplay(); }

void panelMouse(int button, int state, int x, int y)
{
    // A Wheel event does not set the pointer position when it is applied, so the move is queued
    // first and the scroll goes to the item under the pointer.
    panelWindow.input().pushGlutMotion(x, y);
    panelWindow.input().pushGlutMouse(button, state, x, y, currentModifiers());
    panelWindow.postRedisplay();
}

void panelMotion(int x, int y)
{
    panelWindow.input().pushGlutMotion(x, y);
    panelWindow.postRedisplay();
}

void panelEntry(int state)
{
    // Entering needs no event, since the next motion brings the position.
    if (state != GLUT_LEFT)
        return;
    PanelEvent leave;
    leave.kind = PanelEvent::Leave;
    panelWindow.input().push(leave);
    panelWindow.postRedisplay();
}

void panelKeyboard(unsigned char key, int, int)
{
    panelWindow.input().pushGlutKeyboard(key, currentModifiers());
    panelWindow.postRedisplay();
}

void panelSpecial(int key, int, int)
{
    panelWindow.input().pushGlutSpecial(key, currentModifiers());
    panelWindow.postRedisplay();
}

// The main window's events: keys go to a panel field being edited, everything else on.
void mainKeyboardWrapper(unsigned char key, int x, int y)
{
    // Lets the user go on typing into a panel field when the key arrives at the main window; its
    // own handler then does not see the key.
    if (panelWindow.wantsKeyboard()) {
        panelKeyboard(key, x, y);
        return;
    }
    if (mainKeyboard)
        mainKeyboard(key, x, y);
}

void mainSpecialWrapper(int key, int x, int y)
{
    if (panelWindow.wantsKeyboard()) {
        panelSpecial(key, x, y);
        return;
    }
    if (mainSpecial)
        mainSpecial(key, x, y);
}

void mainMouseWrapper(int button, int state, int x, int y)
{
    // The focus change is queued because ImGui's state may only be changed inside the panel's
    // frame. The click still goes on to the main window's handler below. A wheel notch ends the
    // edit as well, since freeglut reports it as a button press.
    if (state == GLUT_DOWN && panelWindow.wantsKeyboard()) {
        PanelEvent defocus;
        defocus.kind = PanelEvent::Defocus;
        panelWindow.input().push(defocus);
        panelWindow.postRedisplay();
    }
    if (mainMouse)
        mainMouse(button, state, x, y);
}

void mainReshapeWrapper(int width, int height) { panelWindow.mainReshape(width, height); }

}   // namespace

// [SECTION] PanelWindow: its windows and the render area ----------------------------------

void PanelWindow::create(int mainWindow, ControlCallback controlCallback)
{
    mainWindowId = mainWindow;
    callback = controlCallback;
    // Without this environment variable the path stays empty and finishFrame writes no layout
    // file.
    if (const char* path = std::getenv("KESTRANE_PANEL_LAYOUT"))
        layoutPath = path;

    glutSetWindow(mainWindow);
    mainWidth = glutGet(GLUT_WINDOW_WIDTH);
    mainHeight = glutGet(GLUT_WINDOW_HEIGHT);
    // A GLUT window needs a height of at least 1, even when the main window reports 0.
    subWindowId = glutCreateSubWindow(mainWindow, 0, 0, panelPixelWidth, std::max(1, mainHeight));
    // glutCreateSubWindow has made the new window current, so these callbacks belong to the panel
    // and leave those of the main window alone.
    glutDisplayFunc(panelDisplay);
    glutReshapeFunc(panelReshape);
    glutMouseFunc(panelMouse);
    glutMotionFunc(panelMotion);
    glutPassiveMotionFunc(panelMotion);
    glutEntryFunc(panelEntry);
    glutKeyboardFunc(panelKeyboard);
    glutSpecialFunc(panelSpecial);

    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    // The style, the key map and both backends work on the current context, so it has to be set
    // before them.
    ImGui::SetCurrentContext(context);
    configureImGui();
    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
    setKeyMap(ImGui::GetIO());   // the same map the backend sets, stated here for our key indices

    glutSetWindow(mainWindow);
}

void PanelWindow::registerMainWindowCallbacks(void (*keyboard)(unsigned char, int, int),
    void (*special)(int, int, int), void (*mouse)(int, int, int, int), void (*reshape)(int, int))
{
    mainKeyboard = keyboard;
    mainSpecial = special;
    mainMouse = mouse;
    mainReshapeCallback = reshape;
    // If create has not run yet, the current window is taken as the main one.
    if (!mainWindowId)
        mainWindowId = glutGetWindow();
    int previous = glutGetWindow();
    glutSetWindow(mainWindowId);
    // GLUT keeps one handler of each kind per window, so the wrappers replace those set before;
    // only the functions stored above are passed the events.
    glutKeyboardFunc(mainKeyboardWrapper);
    glutSpecialFunc(mainSpecialWrapper);
    glutMouseFunc(mainMouseWrapper);
    glutReshapeFunc(mainReshapeWrapper);
    if (previous)
        glutSetWindow(previous);
}

void PanelWindow::mainReshape(int width, int height)
{
    // The new size is stored and the panel resized before the main window's handler runs, so
    // renderArea already gives the new area if that handler asks for it.
    mainWidth = width;
    mainHeight = height;
    if (subWindowId) {   // the panel keeps the full height at the left edge
        int previous = glutGetWindow();
        glutSetWindow(subWindowId);
        glutPositionWindow(0, 0);
        glutReshapeWindow(panelPixelWidth, std::max(1, height));
        // Falls back to the main window when none was current, so that the handler called below
        // does not run with the panel's window.
        glutSetWindow(previous ? previous : mainWindowId);
        postRedisplay();
    }
    if (mainReshapeCallback)
        mainReshapeCallback(width, height);
}

// The area right of the panel, in main window pixels. With a panel 300 wide, a main window of 1000
// gives x = 300 and width = 700; one of 200 gives width 0 instead of -100, which glViewport would
// reject.
void PanelWindow::renderArea(int& x, int& y, int& width, int& height) const
{
    x = panelPixelWidth;
    y = 0;
    width = std::max(0, mainWidth - panelPixelWidth);
    height = std::max(0, mainHeight);
}

// Acts on the current GL context, so the main window must be current when this is called.
void PanelWindow::autoSetViewport()
{
    int x, y, width, height;
    renderArea(x, y, width, height);
    glViewport(x, y, width, height);
}
