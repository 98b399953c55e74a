// A real GL context for tests: a GLUT window on the current DISPLAY, GLEW, DevIL, the
// program's shaders (from the source tree) and the global GL state of start-up.
#pragma once

// Creates everything once per process; later calls only make the window current.
void ensureGlContext(int width = 1024, int height = 700);
int testWindow();
