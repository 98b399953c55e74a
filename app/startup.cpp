#include "app/startup.h"

#include "app/command_line.h"
#include "app/four_layout.h"
#include "app/load_feedback.h"
#include "app/program_load.h"
#include "app/screenshot.h"
#include "app/view_controls.h"
#include "app/window_callbacks.h"
#include "core/console.h"
#include "core/render_context.h"
#include "core/interactive_frames.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"
#include "panel/control_actions.h"
#include "panel/control_panel.h"
#include "scene/scene.h"
#include "textures/volume_textures.h"
#include "volume/texture_budget.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>

#include <cstdio>
#include <string>

static void printLineAndBlank(const char* text)
{
    printLine(text);
    printLine("");
}

static void createMainWindow(int& argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitWindowSize(windowState.viewportWidth, windowState.viewportHeight);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    windowState.mainWindow = glutCreateWindow("Volume Rendering Application");
    // Closing the window ends glutMainLoop instead of the process, so the exit line prints.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, windowState.viewportWidth, windowState.viewportHeight);
    glClearColor(0, 0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glutSwapBuffers();

    glutDisplayFunc(displayCallback);
    glutReshapeFunc(reshapeCallback);
    glutMouseFunc(mouseCallback);
    glutMotionFunc(motionCallback);
    glutKeyboardFunc(keyboardCallback);
    // The end of a drag in the panel is seen in the panel's own frame: name the window.
    interactiveFrames.redraw = [] { glutPostWindowRedisplay(windowState.mainWindow); };
}

static bool initializeGlew()
{
    printLine("- Initializing GLEW ...");
    GLenum error = glewInit();
    if (error != GLEW_OK) {
        std::fprintf(stderr, "Error initializing GLEW: %s\n", glewGetErrorString(error));
        return false;
    }
    printLineAndBlank("- GLEW initialized.");
    return true;
}

static bool initializeDevIL()
{
    printLine("- Initializing DevIL ...");
    ilInit();
    if (ilGetError() != IL_NO_ERROR) {
        std::fprintf(stderr, "Error initializing DevIL\n");
        return false;
    }
    // Images handed to DevIL start with their bottom row, as glReadPixels returns them.
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    printLineAndBlank("- DevIL initialized.");
    return true;
}

static const char* const viewControlsOption = "viewcontrols";
static const char* const textureBudgetKey = "gpumemory";

// A budget that is not a number of megabytes is said and left out: the driver's (or the
// share of memory) applies.
static void applyTextureBudgetOption()
{
    if (!hasOption(textureBudgetKey))
        return;
    std::string error;
    if (!parseTextureBudget(getOption(textureBudgetKey), textureKnobs.budgetOption, error)) {
        textureKnobs.budgetOption = 0;
        std::fprintf(stderr, "+ %s The default texture memory applies.\n", error.c_str());
        std::fflush(stderr);
    }
}

static const char* const layoutKey = "layout";

// A layout other than "one" or "four" is said, and the single view applies.
static void applyLayoutOption()
{
    if (!hasOption(layoutKey))
        return;
    std::string refusal;
    fourLayoutEnabled = fourLayoutWanted(getOption(layoutKey), refusal);
    if (!refusal.empty()) {
        std::fprintf(stderr, "+ %s\n", refusal.c_str());
        std::fflush(stderr);
    }
}

static void loadCommandLineDataSet(int argc, char** argv, const std::string& key)
{
    CommandLineArguments parsed = parseCommandLine(argc, argv);
    commandLineArguments = parsed;
    viewControlsEnabled = hasOption(viewControlsOption) && viewControlsWanted(getOption(viewControlsOption));
    applyTextureBudgetOption();
    applyLayoutOption();
    if (!hasOption(key)) {
        std::printf("No %s specified: Nothing will be displayed!\n", key.c_str());
        std::fflush(stdout);
        return;
    }
    loadProgramVolume(getOption(key));
    printLine("");
}

// The pointer's moves without a button reach the view only when the view controls use them.
static void followPointerForViewControls()
{
    if (!viewControlsEnabled)
        return;
    glutSetWindow(windowState.mainWindow);
    glutPassiveMotionFunc(passiveMotionCallback);
    glutEntryFunc(entryCallback);
}

int runApplication(int argc, char** argv)
{
    const std::string dataFileKey = "datafile";
    printLine("- Initializing GLUT ...");
    createMainWindow(argc, argv);
    printLineAndBlank("- GLUT initialized.");

    if (!initializeGlew() || !initializeDevIL())
        return 1;

    shaderProgram = new ShaderProgram();
    loadShaderProgram();

    installLoadFeedback();
    shellActions.saveScreenshot = saveScreenshot;
    shellActions.loadVolume = [](const std::string& path) { return loadProgramVolume(path); };
    renderContext->axisCone = drawAxisCone;
    mainWindowCallbacks = {keyboardCallback, specialKeyCallback, mouseCallback, reshapeCallback};
    buildControlPanel(controlCallback);
    loadCommandLineDataSet(argc, argv, dataFileKey);
    followPointerForViewControls();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();

    printLineAndBlank("- Entering main loop ...");
    printLine("  Keyboard:");
    printLine("    [CTRL+G]             save screenshot");
    if (viewControlsEnabled)
        printLine(viewControlsKeyLines);
    printLine("");
    if (viewControlsEnabled)
        printLineAndBlank(viewControlsMouseLines);
    if (viewControlsEnabled && fourLayoutEnabled)
        printLineAndBlank(fourViewsControlLines);

    defaultScene().prepareDrawing();
    glutMainLoop();

    printLineAndBlank("- Main loop terminated.");
    return 0;
}
