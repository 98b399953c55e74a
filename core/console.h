// A console line: to standard output, flushed at once, since the console is read while the
// window runs and the error stream interleaves with it.
#pragma once

#include <string>

void printLine(const std::string& text);
