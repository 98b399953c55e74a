// The viewer's load of a volume: the scene's steps with the panel's and the view controls'.
#pragma once

#include "scene/load_sequence.h"

#include <string>

// The scene's, the panel's and the view controls' steps, as the viewer runs them.
LoadSteps programLoadSteps();

// Loads the volume into the viewer's scene; true when it loaded.
bool loadProgramVolume(const std::string& path);
