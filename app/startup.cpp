#include "app/startup.h"

#include "app/background_read.h"
#include "app/command_line.h"
#include "app/four_layout.h"
#include "app/load_feedback.h"
#include "app/program_load.h"
#include "app/screenshot.h"
#include "app/start_request.h"
#include "app/store_refinement.h"
#include "app/time_controls.h"
#include "app/view_controls.h"
#include "app/window_callbacks.h"
#include "core/console.h"
#include "core/render_context.h"
#include "core/interactive_frames.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"
#include "import/scan_volume.h"
#include "import/zarr_volume.h"
#include "panel/control_actions.h"
#include "panel/control_panel.h"
#include "scene/overlay.h"
#include "scene/scene.h"
#include "textures/volume_textures.h"
#include "volume/label_map.h"
#include "volume/texture_budget.h"
#include "volume/volume_series.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>

#include <cstdio>
#include <filesystem>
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
static const char* const hostMemoryKey = "hostmemory";
static const char* const seriesKey = "series";
static const char* const volumeKey = "volume";

// The series of a DICOM path given at start-up: a whole number from 1; anything else is said
// and the largest series opens.
static void applySeriesOption()
{
    if (!hasOption(seriesKey))
        return;
    const std::string text = getOption(seriesKey);
    if (!parseSeriesNumber(text, viewerScanChoice.series)) {
        std::fprintf(stderr, "+ '-series %s' is not a series number (1 for the first): the largest opens.\n",
            text.c_str());
        std::fflush(stderr);
    }
}

// The volume of a scan of several given at start-up: a whole number from 1; anything else is
// said and the first opens.
static void applyVolumeOption()
{
    if (!hasOption(volumeKey))
        return;
    const std::string text = getOption(volumeKey);
    int number = 0;
    if (!parseSeriesNumber(text, number)) {
        std::fprintf(stderr, "+ '-volume %s' is not a volume number (1 for the first): the first opens.\n",
            text.c_str());
        std::fflush(stderr);
        return;
    }
    viewerScanChoice.volume = number;
}

// A budget that is not a number of megabytes is said and left out: its default applies.
static void applyBudgetOption(const char* key, const char* what, size_t& bytes, const char* fallback)
{
    if (!hasOption(key))
        return;
    std::string error;
    if (!parseMegabytes(std::string("-") + key, what, getOption(key), bytes, error)) {
        bytes = 0;
        std::fprintf(stderr, "+ %s %s\n", error.c_str(), fallback);
        std::fflush(stderr);
    }
}

// -labels, -colortable and -hitlabel for every volume opened: a value that means nothing is said
// and left out.
static void applyLabelOptions()
{
    if (hasOption("labels") && !parseLabelSwitch(getOption("labels"), labelChoice.labels))
        std::fprintf(stderr, "+ '-labels %s' is neither on nor off: it is left out.\n", getOption("labels").c_str());
    if (hasOption("colortable"))
        labelChoice.colorTable = getOption("colortable");
    if (hasOption("hitlabel") && !parseLabelNumber(getOption("hitlabel"), labelChoice.hitLabel))
        std::fprintf(stderr, "+ '-hitlabel %s' is not a label number (0 for any label): any label is hit.\n",
            getOption("hitlabel").c_str());
    std::fflush(stderr);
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

static bool pathExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Unknown options are named and otherwise left out; a path given alone stands for -datafile.
static void applyStartRequest(int argc, char** argv, const std::string& key)
{
    const StartRequest request = readStartRequest(argc, argv, pathExists);
    for (const std::string& option : request.unknownOptions)
        std::fprintf(stderr, "+ Unknown option '%s': it is left out.\n", option.c_str());
    std::fflush(stderr);
    if (!request.pathArgument.empty())
        commandLineArguments.options[key] = request.pathArgument;
}

static const char* const overlayKey = "overlay";
static const char* const overlayTableKey = "overlaycolortable";

static void loadCommandLineDataSet(int argc, char** argv, const std::string& key)
{
    CommandLineArguments parsed = parseCommandLine(argc, argv);
    commandLineArguments = parsed;
    applyStartRequest(argc, argv, key);
    viewControlsEnabled = hasOption(viewControlsOption) && viewControlsWanted(getOption(viewControlsOption));
    applyBudgetOption(textureBudgetKey, "the texture memory", textureKnobs.budgetOption, "The default texture memory applies.");
    applyBudgetOption(hostMemoryKey, "the host memory for a store", hostMemoryOption, "The memory available now applies.");
    applyLayoutOption();
    viewerScanChoice.keepVolumes = true;   // all of a scan's volumes, while memory allows
    applyLabelOptions();
    if (!hasOption(key)) {
        std::printf("No %s specified: Nothing will be displayed!\n", key.c_str());
        std::fflush(stdout);
        return;
    }
    applySeriesOption();
    applyVolumeOption();
    loadViewerVolume(getOption(key));
    if (hasOption(overlayKey))
        defaultScene().layOverlay(
            getOption(overlayKey), hasOption(overlayTableKey) ? getOption(overlayTableKey) : std::string());
    // The files chosen later open their largest series and their first volume.
    viewerScanChoice.series = 0;
    viewerScanChoice.volume = 1;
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

// -h, --help and --version answer without a window (and without a display).
static bool answeredWithoutWindow(int argc, char** argv)
{
    const StartAction action = readStartRequest(argc, argv, pathExists).action;
    if (action == StartAction::Run)
        return false;
    std::fputs(action == StartAction::Usage ? viewerUsage : viewerVersionLine().c_str(), stdout);
    std::fflush(stdout);
    return true;
}

int runApplication(int argc, char** argv)
{
    const std::string dataFileKey = "datafile";
    if (answeredWithoutWindow(argc, argv))
        return 0;
    printLine("- Initializing GLUT ...");
    createMainWindow(argc, argv);
    printLineAndBlank("- GLUT initialized.");

    if (!initializeGlew() || !initializeDevIL())
        return 1;

    shaderProgram = new ShaderProgram();
    loadShaderProgram();

    installLoadFeedback();
    shellActions.saveScreenshot = saveScreenshot;
    shellActions.loadVolume = loadWhileDrawing;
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
    if (viewControlsEnabled && seriesVolumeCount(currentVolume) > 1)
        printLine(timeControlsKeyLines);
    if (viewControlsEnabled && defaultScene().overlay().active())
        printLine(overlayKeyLines);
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
