// The importer's console lines: "- " progress lines on standard output, flushed at once, and
// the number and size texts they share.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

inline void printLine(const std::string& text)
{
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
    return std::to_string(size[0]) + " x " + std::to_string(size[1]) + " x " + std::to_string(size[2]);
}
