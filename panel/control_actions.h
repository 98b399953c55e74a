// What every control of the panel does when it fires, and what a volume load does to the
// panel: the control's id translated into the scene's typed operation (scene/scene.h) and the
// panel's own widgets enabled, opened or re-limited. Every action ends by posting a redisplay
// and re-synchronising the live variables.
#pragma once

#include <functional>
#include <string>

void controlCallback(int id);

// The common ending of every action, for a change made through the scene's operations outside
// the panel (the view controls): the main window and the panel drawn again.
void redisplayAfterChange();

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

// ---- The panel's steps of a volume load (app/program_load.h adds them to the scene's) ----

// New slice captions, the caption shown, the slice re-checked, the clip spinners reset.
void refreshSliceControls();
// The status line names the file, the data counts as loaded, the rollouts that need data open.
void markLoaded(const std::string& path);
// The status line says why the load failed; everything else stays.
void reportLoadFailure(const std::string& reason);
