#include "app/window_callbacks.h"

#include "app/window_state.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

void displayCallback()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glutSwapBuffers();
}

void reshapeCallback(int width, int height)
{
    windowState.viewportWidth = width;
    windowState.viewportHeight = height;
    requestRedisplay();
}

void keyboardCallback(unsigned char, int, int) {}
void specialKeyCallback(int, int, int) {}
void mouseCallback(int button, int state, int, int)
{
    windowState.mouseButton = button;
    windowState.mouseState = state;
    requestRedisplay();
}
void motionCallback(int, int) { requestRedisplay(); }

void requestRedisplay()
{
    glutSetWindow(windowState.mainWindow);
    glutPostRedisplay();
}

void drawStatusText(int, double) {}
void printGlError() {}
