/*
 * Turns a window given by a preset key or by typed numbers into the fractions a DensityWindow
 * holds. WindowTyping collects the characters between begin and Done, values parses them, and
 * windowOfValues converts width and level, whichever way they were given.
 */
#include "app/window_presets.h"

#include <cstdlib>
#include <sstream>

// Width and level as radiology references give them (Radiopaedia's "windowing (CT)").
const WindowPreset windowPresets[7] = {
    {'b', "brain", 80, 40},
    {'d', "subdural", 200, 75},
    {'k', "stroke", 8, 32},
    {'o', "bone", 1800, 400},
    {'l', "lung", 1500, -600},
    {'a', "abdomen", 400, 50},
    {'m', "mediastinum", 350, 50},
};

const WindowPreset* windowPresetOf(char key)
{
    for (const WindowPreset& preset : windowPresets)
        if (preset.key == key)
            return &preset;
    return nullptr;
}

bool windowOfValues(double width, double level, const ScanFacts& scan, DensityWindow& window)
{
    const double low = scan.windowKnown ? scan.windowLow : 0.0;
    const double range = scan.windowKnown ? scan.windowHigh - scan.windowLow : 4095.0;
    if (!(width * 4095.0 >= range))   // narrower than one stored step, or not a number
        return false;
    // For a scan window of -1000 to 3000, width 400 and level 50 give 0.2125 and 0.3125. Nothing
    // is clamped, so results may lie outside 0..1.
    window.low = float((level - 0.5 * width - low) / range);
    window.high = float((level + 0.5 * width - low) / range);
    return true;
}

void WindowTyping::begin()
{
    typing = true;
    text.clear();
}

WindowTyping::Step WindowTyping::feed(char key)
{
    if (!typing)
        return Step::Ignored;
    if (key == 27) {
        typing = false;
        return Step::Cancelled;
    }
    if (key == '\r' || key == '\n') {
        typing = false;
        return Step::Done;
    }
    if (key == 8 || key == 127) {
        if (!text.empty())
            text.pop_back();
    } else if ((key >= '0' && key <= '9') || key == '-' || key == '.' || (key == ' ' && !text.empty() && text.back() != ' ')) {
        // Characters beyond 24, like keys that do not fit, are swallowed and typing goes on.
        if (text.size() < 24)
            text.push_back(key);
    }
    return Step::Typing;
}

bool WindowTyping::values(double& width, double& level) const
{
    std::istringstream in(text);
    std::string first, second, extra;
    // Exactly two words are needed; a third one fails.
    if (!(in >> first >> second) || (in >> extra))
        return false;
    char* end = nullptr;
    width = std::strtod(first.c_str(), &end);
    // strtod must consume the whole word, so "1.2.3" or a lone "-" is refused.
    if (*end != '\0')
        return false;
    level = std::strtod(second.c_str(), &end);
    return *end == '\0';
}

std::string WindowTyping::prompt() const { return "Window and level: " + text + "_"; }
