/*
 * Sets up the GL state the tests draw in, in an order that matters. The window brings the context,
 * GLEW loads its entry points through that context, and only then are the shaders made and the
 * state set. The static window id doubles as the done flag, so a later call's width and height are
 * ignored.
 */
#include "tests/support/gl_context.h"

#include "core/render_context.h"
#include "core/window_state.h"
#include "gl/shader_program.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>

#include <cstdio>
#include <cstdlib>

static int window = 0;

// GLUT wants a display callback before it processes a window's events, so an empty one is
// registered.
static void noDisplay() { }

void ensureGlContext(int width, int height)
{
    if (window != 0) {
        glutSetWindow(window);
        return;
    }
    int argc = 1;
    char name[] = "gl_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitWindowSize(width, height);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    window = glutCreateWindow("gl_tests");
    glutDisplayFunc(noDisplay);
    windowState.mainWindow = window;
    windowState.viewportWidth = width;
    windowState.viewportHeight = height;
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "gl_tests: GLEW could not be initialised\n");
        std::exit(1);
    }
    ilInit();
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    shaderProgram = new ShaderProgram();
    loadShaderProgram();

    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);
}

int testWindow() { return window; }
