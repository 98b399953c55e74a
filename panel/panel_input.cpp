/*
 * Turns GLUT mouse, motion and key callbacks into PanelEvents and keeps them in arrival order. The
 * panel takes one batch per frame, and a batch ends at the first button or key change, so a quick
 * press and release reach ImGui in two different frames. Key codes are translated here to the
 * indices that the panel's key map uses.
 */
#include "panel/panel_input.h"

#include <GL/freeglut.h>

#include <cctype>

static bool isTransition(const PanelEvent& e)
{
    return e.kind == PanelEvent::Button || e.kind == PanelEvent::Key;
}

std::vector<PanelEvent> PanelInputQueue::takeFrame()
{
    std::vector<PanelEvent> frame;
    // A queue of Move, Button down, Button up gives Move and down in one call and up in the next.
    while (!events.empty()) {
        PanelEvent e = events.front();
        events.pop_front();
        frame.push_back(e);
        if (isTransition(e))
            break;
    }
    return frame;
}

static void setModifiers(PanelEvent& e, int modifiers)
{
    e.ctrl = (modifiers & GLUT_ACTIVE_CTRL) != 0;
    e.shift = (modifiers & GLUT_ACTIVE_SHIFT) != 0;
    e.alt = (modifiers & GLUT_ACTIVE_ALT) != 0;
}

void PanelInputQueue::pushGlutMouse(int button, int state, int x, int y, int modifiers)
{
    PanelEvent e;
    e.x = x;
    e.y = y;
    setModifiers(e, modifiers);
    if (button == 3 || button == 4) {   // freeglut reports the wheel as buttons 3 and 4
        if (state != GLUT_DOWN)
            return;
        e.kind = PanelEvent::Wheel;
        e.wheel = button == 3 ? 1.0f : -1.0f;
        push(e);
        return;
    }
    if (button == GLUT_LEFT_BUTTON)
        e.code = 0;
    else if (button == GLUT_RIGHT_BUTTON)
        e.code = 1;
    else if (button == GLUT_MIDDLE_BUTTON)
        e.code = 2;
    else
        return;
    e.kind = PanelEvent::Button;
    e.down = state == GLUT_DOWN;
    push(e);
}

void PanelInputQueue::pushGlutMotion(int x, int y)
{
    PanelEvent e;
    e.kind = PanelEvent::Move;
    e.x = x;
    e.y = y;
    push(e);
}

// Ctrl+C arrives as 3 and gives 'A' + 3 - 1 = 'C'; a plain 'c' gives 'C' too.
int panelKeyIndex(unsigned char key, bool ctrl)
{
    // GLUT folds Ctrl+letter into 1..26; Backspace, Tab and Enter share 8, 9 and 13 with them.
    if (ctrl && key >= 1 && key <= 26 && key != 8 && key != 9 && key != 13)
        return 'A' + key - 1;
    return std::toupper(key);
}

void PanelInputQueue::pushGlutKeyboard(unsigned char key, int modifiers)
{
    PanelEvent e;
    setModifiers(e, modifiers);
    // Control characters and Delete (127) give no text, only a key change. Char is no transition,
    // so it shares a frame with its key press.
    if (key >= 32 && key != 127) {
        e.kind = PanelEvent::Char;
        e.code = key;
        push(e);
    }
    e.kind = PanelEvent::Key;
    e.code = panelKeyIndex(key, e.ctrl);
    e.down = true;
    push(e);
    e.down = false;
    push(e);
}

void PanelInputQueue::pushGlutSpecial(int key, int modifiers)
{
    PanelEvent e;
    setModifiers(e, modifiers);
    e.kind = PanelEvent::Key;
    e.code = panelSpecialKeyBase + key;
    e.down = true;
    push(e);
    e.down = false;
    push(e);
}
