// The panel's layout file for tests and scripted use: where each visible control was drawn
// in the last panel frame, one tab-separated line per control, written atomically.
#pragma once

#include <string>
#include <vector>

struct LayoutEntry {
    int id = 0;
    bool enabled = true;
    int x = 0, y = 0, width = 0, height = 0;   // window pixels from the top-left corner
    std::string label;
};

// "<id>\t<enabled>\t<x>\t<y>\t<w>\t<h>\t<label>"; tabs and line breaks in the label become blanks.
std::string layoutLine(const LayoutEntry& entry);
// "frame <n>" and then one line per entry.
std::string layoutText(int frame, const std::vector<LayoutEntry>& entries);
// Writes a temporary file next to path and renames it over path; false on any failure.
bool writeLayoutFile(const std::string& path, const std::string& text);
