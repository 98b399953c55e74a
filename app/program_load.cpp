/*
 * Builds the viewer's load steps on top of the scene's own and runs loads with them. The four
 * views are made last in markLoaded, once the volume is loaded.
 */
#include "app/program_load.h"

#include "app/four_layout.h"
#include "app/view_controls.h"
#include "panel/control_actions.h"
#include "scene/scene.h"

LoadSteps programLoadSteps()
{
    LoadSteps steps = defaultScene().loadSteps();
    steps.refreshSliceControls = refreshSliceControls;
    steps.markLoaded = [](const std::string& path) {
        markLoaded(path);
        rememberLoadedCamera();
        makeFourViews();
    };
    steps.reportFailure = reportLoadFailure;
    return steps;
}

bool loadProgramVolume(const std::string& path) { return defaultScene().loadVolume(path, programLoadSteps()); }
