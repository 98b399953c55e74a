// The volume load's progress for a display beside the console: every step and every figure
// that the console prints is also passed to one hook, so a window can show it while the load
// blocks its event loop. Reports come from the thread that prints the console lines, in the
// same order, right after the line is printed.
#pragma once

#include <functional>
#include <string>

struct LoadProgress {
    std::string step;     // as the console names it: "Preparing data"
    int percent = -1;     // the console's figure; -1 for a step reported without one
    bool first = false;   // the first step of a load: what was shown of an earlier load is done
};

extern std::function<void(const LoadProgress&)> loadProgressHook;

void reportLoadProgress(const std::string& step, int percent = -1, bool first = false);
