// Saves the render area as last shown on screen to the first free "Kestrane%04d.png" in the
// working directory. Never replaces an existing file.
#pragma once

#include <string>
#include <vector>

constexpr int lastScreenshotNumber = 9998;

// The first free screenshot name, or an empty string when every number is taken.
std::string nextScreenshotName();
void saveScreenshot();

// Writes RGBA pixels (rows bottom to top, as glReadPixels returns them) as a new PNG file,
// opaque as the screen shows them, never replacing a file; a failed write removes its file.
// Returns the reason of a failure ("Unable to save image", ...), or an empty text.
std::string writeNewPng(const std::string& name, int width, int height, std::vector<unsigned char>& pixels);
