#include "app/time_controls.h"

#include "app/four_layout.h"
#include "app/view_controls.h"
#include "core/render_state.h"
#include "core/still_frames.h"
#include "core/window_state.h"
#include "scene/scene.h"
#include "scene/volume_in_time.h"
#include "volume/volume.h"
#include "volume/volume_series.h"

#include <GL/freeglut.h>

const char* const timeControlsKeyLines = "    [.] [,]              the next, the previous volume in time\n"
                                         "    [P]                  play the volumes as a loop, or pause";

namespace {

bool playing = false;
// Each start of the loop gets its own timers, so that a pause ends the ones still pending.
int playback = 0;

bool seriesShown() { return renderState.dataLoaded && volumeCountInTime(defaultScene()) > 1; }

void playNext(int started)
{
    if (!playing || started != playback)
        return;
    if (!seriesShown()) {
        playing = false;
        return;
    }
    glutSetWindow(windowState.mainWindow);   // a timer runs with whichever window was current
    stepVolumeInTime(defaultScene(), 1);
    // As every redisplay of a changed picture: the still frames start again.
    stillFrames.restart();
    if (fourViews())
        fourViews()->restartStillFrames();
    glutPostWindowRedisplay(windowState.mainWindow);
    glutTimerFunc(playbackIntervalMs, playNext, started);
}

}   // namespace

bool timeControlsKey(unsigned char key)
{
    if (!viewControlsEnabled || (key != '.' && key != ',' && key != 'p' && key != 'P'))
        return false;
    if (!seriesShown())
        return true;
    if (key == 'p' || key == 'P') {
        playing = !playing;
        if (playing)
            glutTimerFunc(playbackIntervalMs, playNext, ++playback);
        return true;
    }
    playing = false;   // a step by hand pauses the loop
    stepVolumeInTime(defaultScene(), key == '.' ? 1 : -1);
    return true;
}

bool timeControlsPlaying() { return playing; }

std::string timeStatusText()
{
    if (!viewControlsEnabled)
        return "";
    const std::string position = seriesPositionText(currentVolume);
    return position.empty() ? position : ", " + position;
}
