// The panel's input queue. GLUT may deliver a press and its release before the next panel
// frame, but ImGui reads button and key state once per frame; so GLUT events are queued here
// and fed to ImGui with at most one button or key transition per frame.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

struct PanelEvent {
    enum Kind { Move, Leave, Button, Wheel, Char, Key, Defocus };
    Kind kind = Move;
    int x = 0, y = 0;     // pointer position (Move, Button), panel pixels
    int code = 0;         // ImGui mouse button (Button), key index (Key), character (Char)
    bool down = false;    // Button, Key
    float wheel = 0.0f;   // Wheel: +1 up, -1 down
    bool ctrl = false, shift = false, alt = false;   // modifiers at the time of Button/Key/Char
};

// Key indices into ImGui's KeysDown: characters keep their code (letters upper case),
// GLUT special keys are offset by this.
constexpr int panelSpecialKeyBase = 256;

class PanelInputQueue {
public:
    void push(const PanelEvent& event) { events.push_back(event); }
    bool empty() const { return events.empty(); }
    std::size_t size() const { return events.size(); }
    // The events of the next frame: everything up to and including the first transition.
    std::vector<PanelEvent> takeFrame();

    // GLUT events in their GLUT form; modifiers as glutGetModifiers reports them.
    void pushGlutMouse(int button, int state, int x, int y, int modifiers);
    void pushGlutMotion(int x, int y);
    void pushGlutKeyboard(unsigned char key, int modifiers);   // press then release
    void pushGlutSpecial(int key, int modifiers);              // press then release

private:
    std::deque<PanelEvent> events;
};

// The key index a GLUT character produces (Ctrl+A..Ctrl+Z arrive as 1..26).
int panelKeyIndex(unsigned char key, bool ctrl);
