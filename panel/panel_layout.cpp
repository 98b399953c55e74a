/*
 * Formats the recorded controls as text, one line each below a frame number, and puts that text on
 * disk by writing a temporary file and renaming it. Formatting and writing are separate, so the
 * text can be made without touching a file.
 */
#include "panel/panel_layout.h"

#include <cstdio>

std::string layoutLine(const LayoutEntry& e)
{
    std::string label = e.label;
    for (char& c : label)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return std::to_string(e.id) + '\t' + (e.enabled ? "1" : "0") + '\t' + std::to_string(e.x) + '\t' +
        std::to_string(e.y) + '\t' + std::to_string(e.width) + '\t' + std::to_string(e.height) + '\t' + label;
}

std::string layoutText(int frame, const std::vector<LayoutEntry>& entries)
{
    std::string text = "frame " + std::to_string(frame) + "\n";
    for (const LayoutEntry& e : entries)
        text += layoutLine(e) + "\n";
    return text;
}

bool writeLayoutFile(const std::string& path, const std::string& text)
{
    // Readers poll the file while the program runs: they must never see a half-written one.
    std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write, and buffered data may fail only at the close,
    // so both results count.
    written = (std::fclose(file) == 0) && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
