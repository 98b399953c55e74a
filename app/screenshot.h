// Saves the render area as last shown on screen to the first free "Kestrane%04d.png" in the
// working directory. Never replaces an existing file.
#pragma once

#include <string>
#include <vector>

constexpr int lastScreenshotNumber = 9998;

// The first free screenshot name, or an empty string when every number is taken.
std::string nextScreenshotName();
void saveScreenshot();
