// What every control of the panel does when it fires, and what a volume load does to the
// panel. Every action ends by posting a redisplay and re-synchronising the live variables.
#pragma once

void controlCallback(int id);

// Connects the load sequence's panel and renderer steps (volume/data_set.h).
void installDataSetLoadHooks();

// The "Screenshot" button's action. The panel sits below the application shell, which owns
// the screenshot code, so the shell sets this at start-up; while null the button does nothing.
extern void (*screenshotAction)();
