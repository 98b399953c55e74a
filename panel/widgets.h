// A small GLUI-like control toolkit on Dear ImGui, drawn in a GLUT subwindow docked at the
// left edge of the main window. Controls form a tree; enable/disable act on a control and
// its children; every user change writes the control's live variable first and then reports
// the control's id to the one callback, with the main window's GL context current.
// Immediate mode: controls read their live variables every frame, so a value changed by
// code shows at the next panel redraw.
#pragma once

#include "panel/arcball.h"
#include "panel/panel_input.h"
#include "panel/panel_layout.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

struct ImGuiContext;
class PanelWindow;

using ControlCallback = void (*)(int id);

class Control {
public:
    Control(Control* parent, std::string label, int id);
    virtual ~Control();

    void enable();
    void disable();
    bool isEnabled() const;   // own state and every ancestor's
    const std::string& label() const { return labelText; }
    int id() const { return controlId; }
    Control* parent() const { return parentControl; }
    const std::vector<std::unique_ptr<Control>>& children() const { return childControls; }

    virtual void draw() = 0;
    // Draws the control in its own ImGui id scope, greyed and inert when disabled.
    void drawControl();
    template <class T, class... Args> T* add(Args&&... args)
    {
        auto control = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = control.get();
        childControls.push_back(std::move(control));
        return raw;
    }

protected:
    void setEnabled(bool state);
    void drawChildren();
    void report();                    // the control changed its live variable: queue its id
    PanelWindow* rootPanel() const;   // the panel window this control belongs to, if any
    void requestRedraw() const;       // code changed a label, state or value
    // Records the last ImGui item (or the given rectangle) in the frame's layout.
    void recordItem(const std::string& label, int id) const;
    void recordRect(const std::string& label, int id, float x0, float y0, float x1, float y1) const;

    std::string labelText;
    int controlId;
    bool enabled = true;
    Control* parentControl;
    std::vector<std::unique_ptr<Control>> childControls;
};

class Panel : public Control {
public:
    Panel(Control* parent, std::string label, bool framed = true);
    void draw() override;

private:
    bool framed;
};

class Rollout : public Control {
public:
    Rollout(Control* parent, std::string label, bool open);
    void open();
    void close();
    bool isOpen() const { return isOpenFlag; }
    void draw() override;

private:
    bool isOpenFlag;
};

class RadioGroup : public Control {
public:
    RadioGroup(Control* parent, int id, int* live);
    // A mode held by its name: the buttons stand for its values in order.
    template <class Mode, class = std::enable_if_t<std::is_enum_v<Mode>>>
    RadioGroup(Control* parent, int id, Mode* live)
        : RadioGroup(parent, id, [live] { return static_cast<int>(*live); },
              [live](int value) { *live = static_cast<Mode>(value); })
    {
    }
    void addButton(const std::string& label) { buttons.push_back(label); }
    void draw() override;

private:
    RadioGroup(Control* parent, int id, std::function<int()> read, std::function<void(int)> write);
    std::function<int()> read;
    std::function<void(int)> write;
    std::vector<std::string> buttons;
};

class Spinner : public Control {
public:
    Spinner(Control* parent, std::string label, int id, int* live);
    Spinner(Control* parent, std::string label, int id, float* live);
    void setFloatLimits(float low, float high);   // clamped
    void setFloatValue(float value);              // writes the live variable, clamped
    void setSpeed(float speed);
    float value() const;
    // Typed text: a number (ints truncated) is clamped and written; true when written.
    bool applyText(const std::string& text);
    // Dragging by pixels (right/up positive) changes the value by speed per pixel times the
    // base rate (1 for ints, 0.01 for floats); true when the value changed.
    bool applyDrag(float pixels);
    // One click on an arrow: +1 or -1 step of the drag rate for one pixel (ints at least 1).
    bool applyStep(int direction);
    std::string valueText() const;
    float lowLimit() const { return low; }
    float highLimit() const { return high; }
    bool hasLimits() const { return limited; }
    void draw() override;

private:
    int* intLive = nullptr;
    float* floatLive = nullptr;
    float low = 0.0f, high = 0.0f;
    bool limited = false;
    float speed = 1.0f;
    double intRemainder = 0.0;   // fractional drag of an int spinner not yet applied
    char editText[64] = "";
    bool editing = false;
    bool arrowDragged = false;
    void writeValue(double value);
    double clamped(double value) const;
};

class Checkbox : public Control {
public:
    Checkbox(Control* parent, std::string label, int id, int* live);
    void draw() override;

private:
    int* live;
};

class Button : public Control {
public:
    Button(Control* parent, std::string label, int id);
    void draw() override;
};

class StaticText : public Control {
public:
    StaticText(Control* parent, std::string text);
    void setText(const std::string& text);
    void draw() override;
};

class Separator : public Control {
public:
    explicit Separator(Control* parent);
    void draw() override;
};

// Starts a new column inside its parent; later siblings go into it.
class Column : public Control {
public:
    explicit Column(Control* parent);
    void draw() override;
};

class EditText : public Control {
public:
    EditText(Control* parent, std::string label, int id, char* buffer, int capacity);
    void setText(const std::string& text);
    std::string text() const { return buffer; }
    void setWidth(int pixels);
    void draw() override;

private:
    char* buffer;
    int capacity;
    int widthPixels = 0;
};

// Arcball: dragging inside it turns the 16-float column-major rotation matrix it writes.
class Rotation : public Control {
public:
    Rotation(Control* parent, std::string label, int id, float* matrix16);
    void draw() override;
    static constexpr float side = 72.0f;   // pixels of the ball's square
    // Pointer pressed / moved at (x, y) inside the square; moving writes the matrix.
    void press(float x, float y);
    bool moveTo(float x, float y);

private:
    float* matrix;
    ArcballDrag drag;
    float lastX = 0.0f, lastY = 0.0f;
};

// Dragging changes the values by speed times the pointer movement in pixels.
class Translation : public Control {
public:
    enum Kind { XY, Z };
    Translation(Control* parent, std::string label, int id, Kind kind, float* live);
    void setSpeed(float s) { speed = s; }
    // Pointer moved by (dx right, dy down) pixels while pressed; true when a value changed.
    bool applyPointerDelta(float dx, float dy);
    void draw() override;

private:
    Kind kind;
    float* live;   // 2 floats for XY, 1 for Z
    float speed = 1.0f;
};

// Lists the working directory (its path first, then the parent entry, folders, files);
// entering a folder changes the working directory; choosing a file reports the id, and
// chosenFile() names it.
class FileBrowser : public Control {
public:
    FileBrowser(Control* parent, std::string label, int id);
    const std::string& chosenFile() const { return chosen; }
    // An entry was clicked: folders change the working directory, files become the chosen
    // file; true when a file was chosen (and the id should be reported). A folder clicked with
    // Ctrl held is chosen itself, as "name/" (a DICOM series).
    bool choose(const std::string& name, bool directory, bool asSeries = false);
    void draw() override;

private:
    std::string chosen;
    std::string listedFolder;   // the folder the list showed last: its scroll belongs to it
};

// The docked panel subwindow and its top level of controls.
class PanelWindow : public Control {
public:
    PanelWindow();
    // Creates the subwindow docked left on mainWindow; callback receives every control id.
    void create(int mainWindow, ControlCallback callback);
    // The main window's keyboard, special, mouse and reshape events pass the panel first:
    // the reshape keeps the panel full height, then the callback sees the window size.
    void registerMainWindowCallbacks(void (*keyboard)(unsigned char, int, int),
        void (*special)(int, int, int), void (*mouse)(int, int, int, int), void (*reshape)(int, int));
    // Sets the main window's viewport to the area right of the panel and returns it.
    void autoSetViewport();
    void renderArea(int& x, int& y, int& width, int& height) const;
    int panelWidth() const;
    void postRedisplay();       // redraw the panel (a label, state or value changed)
    void syncLiveVariables();   // controls show their live variables from the next frame
    void draw() override;

    // Frame plumbing; tests drive it with their own ImGui context and no window.
    PanelInputQueue& input() { return inputQueue; }
    static void configureImGui();   // style, key map and no ini file, on the current context
    void applyQueuedInput();        // feeds the next frame's events to the current ImGui io
    void buildControls();           // between ImGui::NewFrame and ImGui::Render
    std::vector<int> takeReports();
    void queueReport(int id) { reports.push_back(id); }
    void recordLayout(const LayoutEntry& entry) { frameLayout.push_back(entry); }
    const std::vector<LayoutEntry>& layout() const { return frameLayout; }
    bool wantsKeyboard() const;   // a text field of the panel is being edited

    // GLUT handlers of the subwindow and wrappers of the main window.
    void displayFrame();
    void mainReshape(int width, int height);
    void dispatch(const std::vector<int>& ids);

private:
    void finishFrame();
    PanelInputQueue inputQueue;
    std::vector<int> reports;
    std::vector<LayoutEntry> frameLayout;
    std::string layoutPath;
    int frames = 0;
    int mainWindowId = 0;
    int subWindowId = 0;
    int mainWidth = 0, mainHeight = 0;
    ControlCallback callback = nullptr;
    bool defocusPending = false;
    ImGuiContext* context = nullptr;
};

extern PanelWindow panelWindow;
