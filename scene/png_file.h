// PNG files of pictures read back from GL, written through DevIL (ilInit first).
#pragma once

#include <string>
#include <vector>

// Writes RGBA pixels (rows bottom to top, as glReadPixels returns them) as a new PNG file,
// opaque as the screen shows them, never replacing a file; a failed write removes its file.
// Returns the reason of a failure ("Unable to save image", ...), or an empty text.
std::string writeNewPng(const std::string& name, int width, int height, std::vector<unsigned char>& pixels);
