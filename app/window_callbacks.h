// The main window's GLUT callbacks: layout of the render area, one frame of drawing, the
// status line and frame-rate line, and the routing of mouse events to the transfer-function
// window and colour chooser.
#pragma once

#include "scene/view_layout.h"

void displayCallback();
// The cone at the tip of each axis ("Show axis"), as the viewer draws it (RenderContext::axisCone).
void drawAxisCone();
// Draws the current frame into the back buffer, no swap: what displayCallback shows.
void drawFrame();
void reshapeCallback(int width, int height);
void keyboardCallback(unsigned char key, int x, int y);
void specialKeyCallback(int key, int x, int y);
void mouseCallback(int button, int state, int x, int y);
void motionCallback(int x, int y);
// Only with the view controls: the slice view follows the pointer.
void passiveMotionCallback(int x, int y);
void entryCallback(int state);
void requestRedisplay();
void drawStatusText(int top, double line);
// Reports the first pending GL error, if any; true when there was one.
bool printGlError();
