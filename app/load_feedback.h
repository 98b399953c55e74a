// Feedback in the render area while a volume loads: the load blocks the event loop for
// seconds on large volumes, so its steps are drawn straight into the main window as the
// console reports them, each step a line with its figure, the current one with a bar. The
// console output itself stays as it is.
#pragma once

#include "volume/load_progress.h"

#include <string>
#include <vector>

// "- Preparing data (42%) ...", or "- Loading file 'head.dat' ..." for a step without a figure.
std::string progressLine(const std::string& step, int percent);

// The lines shown for the load in progress.
class LoadProgressLog {
public:
    enum class Change { None, Figure, Step };
    Change take(const LoadProgress& progress);
    const std::vector<std::string>& lines() const { return shown; }
    int percent() const { return currentPercent; }   // of the current step; -1 without one

private:
    std::vector<std::string> shown;
    std::string currentStep;
    int currentPercent = -1;
};

// Draws each report into the main window's render area and shows it at once: every new step,
// and a new figure when the last picture is older than a frame of a smooth display.
void installLoadFeedback();
