// What every control of the panel does when it fires, and what a volume load does to the
// panel. Every action ends by posting a redisplay and re-synchronising the live variables.
#pragma once

#include <functional>
#include <string>

void controlCallback(int id);

// What the panel's controls ask of the application shell, which sits above the panel and
// fills these in at start-up; while one is empty its control does nothing.
struct ShellActions {
    std::function<void()> saveScreenshot;                      // the "Screenshot" button
    std::function<bool(const std::string& path)> loadVolume;   // a volume chosen in the browser
};
extern ShellActions shellActions;

// An options file chosen in the file browser: loaded into the scene, or refused with the
// message on the error stream and in the status line (also without a volume). True when loaded.
bool loadChosenOptions(const std::string& name);

// ---- The panel's steps of a volume load (app/load_sequence.h runs them in order) ----

// New slice captions, the caption shown, the slice re-checked, the clip spinners reset.
void refreshSliceControls();
// The status line names the file, the data counts as loaded, the rollouts that need data open.
void markLoaded(const std::string& path);
// The status line says why the load failed; everything else stays.
void reportLoadFailure(const std::string& reason);
