/*
 * Writes one line and flushes it, so it also shows promptly through a pipe.
 */
#include "core/console.h"

#include <cstdio>

void printLine(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}
