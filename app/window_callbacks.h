// The main window's GLUT callbacks: layout of the render area, one frame of drawing, the
// status line and frame-rate line, and the routing of mouse events to the transfer-function
// window and colour chooser.
#pragma once

#include "app/layout.h"

void displayCallback();
// Draws the current frame into the back buffer, no swap: what displayCallback shows.
void drawFrame();
// The projection of the current mode and the slice or the scene under it, into the current
// viewport: the render view's picture without the status line and the transfer-function
// window. aspect is the whole view's; part says which piece of it the viewport shows.
void drawView(float aspect, const ViewPart& part);
// The projection of the current mode alone (GL_MODELVIEW is current afterwards).
void setViewProjection(float aspect, const ViewPart& part);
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
