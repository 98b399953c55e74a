// The keys of a series in time (a 4D scan, volume/volume_series.h), with "-viewcontrols on":
// "." shows the next volume, "," the one before (both wrap), "p" plays them as a loop and
// pauses it. The loop shows the next volume every playbackIntervalMs, or as fast as the steps
// go where a step takes longer. The stepping itself is scene/volume_in_time.h's.
#pragma once

#include <string>

constexpr int playbackIntervalMs = 100;

// The start-up listing's lines for them (without the last line end), shown for a series.
extern const char* const timeControlsKeyLines;

// True when it took the key.
bool timeControlsKey(unsigned char key);
bool timeControlsPlaying();
// ", volume 3 of 20" after the status line's text with the view controls on, else "".
std::string timeStatusText();
