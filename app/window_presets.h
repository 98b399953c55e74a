// The window of the slice, X-ray and MIP views set by name or by number (with "-viewcontrols on"):
// CT windows on keys (brain, subdural, stroke, bone, lung, abdomen, mediastinum, at the usual
// width and level of the field, in Hounsfield units) and a width and level typed after "t".
// Plain arithmetic and the typing's state; view_controls.cpp takes the keys and sends the window.
#pragma once

#include "app/density_window.h"

#include <string>

struct WindowPreset {
    char key;
    const char* name;
    double width, level;   // in the scan's values
};

// The presets, in the order of their keys; nullptr for a key of none.
extern const WindowPreset windowPresets[7];
const WindowPreset* windowPresetOf(char key);

// The window of width and level in the scan's values (where the converter's window is known),
// else in stored values (0..4095); false for a width below one stored step's worth.
bool windowOfValues(double width, double level, const ScanFacts& scan, DensityWindow& window);

// The typing of "WIDTH LEVEL" (numbers, a minus sign, a point, one blank between them), ended
// by Enter (or Escape to leave the window as it is); Backspace takes back a character.
class WindowTyping {
public:
    enum class Step { Typing, Done, Cancelled, Ignored };
    bool active() const { return typing; }
    void begin();
    Step feed(char key);
    // The two numbers typed, when they are two numbers.
    bool values(double& width, double& level) const;
    // What the view shows meanwhile: "Window and level: 400 40_".
    std::string prompt() const;

private:
    bool typing = false;
    std::string text;
};
