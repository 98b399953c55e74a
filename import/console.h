// The importer's console lines: "- " progress lines on standard output, flushed at once, and
// the number and size texts they share.
#pragma once

#include "core/size_text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

// A "\r- Converting (N%) ..." report leaves its line open for the next one; whatever is printed
// next (a line, or an error on the other stream) starts on a line of its own.
inline bool progressLineOpen = false;

inline void printProgress(const char* step, int percent)
{
    std::printf("\r- %s (%d%%) ...", step, percent);
    std::fflush(stdout);
    progressLineOpen = true;
}

inline void endProgressLine()
{
    if (progressLineOpen)
        std::printf("\n");
    std::fflush(stdout);
    progressLineOpen = false;
}

inline void printLine(const std::string& text)
{
    endProgressLine();
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Six significant digits: "1.2", "-1024", "2.95".
inline std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

template <class T> std::string sizeText(const std::array<T, 3>& size)
{
    return sizeText(size[0], size[1], size[2]);
}
