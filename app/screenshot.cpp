#include "app/screenshot.h"

std::string nextScreenshotName() { return "Kestrane0000.png"; }
void saveScreenshot() {}
