// Renders a volume the way the viewer shows it, one PNG per method, for the README's gallery:
//
//   render_gallery VOLUME.dat OUTDIR          pictures OUTDIR/<name>.png (see the shots below)
//   render_gallery --steps VOLUME.dat [DIR]   RMSE between the default picture at step 0.005
//                                             and at 0.001 (and 0.001 against 0.0005), in
//                                             percent of full scale (and the pictures at 0.005
//                                             and 0.001, in DIR)
//
// The frames are the program's own: the volume goes through the load sequence (with the
// default transfer function), the frame is drawn by the display code, and the pictures are
// written by the screenshot code. Needs a display (scripts/with-display.sh) and shaders/ in
// the working directory. scripts/gallery.sh runs it on the demo head.
#include "scene/load_sequence.h"
#include "app/screenshot.h"
#include "app/startup.h"
#include "app/window_callbacks.h"
#include "core/render_context.h"
#include "scene/scene.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"
#include "render/camera.h"
#include "render/ray_caster.h"
#include "render/render_objects.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const int viewWidth = 560;
const int viewHeight = 480;

// One picture: what the panel would have set.
struct Shot {
    const char* name;
    Modi modi;
    RenderMode rendermode;
    int lighting;
    StepMode stepmode;
    float iso;
    bool turnFace;     // the face towards the eye (else the initial camera)
    float clipYPlus;   // cuts the face side away
    float zoom;
};

const Shot shots[] = {
    {"compositing", Modi::volume, RenderMode::compositing, 0, StepMode::fixed, 0.0f, true, 0.0f, 1.0f},
    {"compositing_lit", Modi::volume, RenderMode::compositing, 1, StepMode::fixed, 0.0f, true, 0.0f, 1.0f},
    {"xray", Modi::volume, RenderMode::xray, 0, StepMode::fixed, 0.0f, true, 0.0f, 1.0f},
    {"mip", Modi::volume, RenderMode::mip, 0, StepMode::fixed, 0.0f, true, 0.0f, 1.0f},
    {"firsthit", Modi::volume, RenderMode::firstHit, 0, StepMode::fixed, 0.5f, true, 0.0f, 1.0f},
    {"firsthit_brain", Modi::volume, RenderMode::firstHit, 0, StepMode::fixed, 0.36f, true, 0.5f, 1.0f},
    {"clipped", Modi::volume, RenderMode::compositing, 1, StepMode::fixed, 0.0f, true, 0.5f, 1.0f},
    {"closeup", Modi::volume, RenderMode::compositing, 1, StepMode::fixed, 0.0f, true, 0.0f, 0.3f},
    {"slice", Modi::slicing, RenderMode::compositing, 0, StepMode::fixed, 0.0f, false, 0.0f, 1.0f},
};

float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Turns the head's face (-y) towards the eye on the diagonal, the top (+z) upwards, with the
// light from the front, upper left of the face (in the volume's frame, like the light).
const float faceToEye[16] = {
    0.7071f, 0, -0.7071f, 0, -0.5774f, -0.5774f, -0.5774f, 0, -0.4082f, 0.8165f, -0.4082f, 0, 0, 0, 0, 1};
const float faceLight[3] = {0.4f, 0.8f, -0.5f};
const float initialLight[3] = {-0.707107f, -0.707107f, -0.707107f};

bool openWindow(int& argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitWindowSize(viewWidth, viewHeight);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    windowState.mainWindow = glutCreateWindow("render_gallery");
    if (glewInit() != GLEW_OK)
        return false;
    ilInit();
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    shaderProgram = new ShaderProgram();
    loadShaderProgram();
    windowState.viewportX = windowState.viewportY = 0;
    windowState.viewportWidth = viewWidth;
    windowState.viewportHeight = viewHeight;
    glViewport(0, 0, viewWidth, viewHeight);
    return true;
}

bool loadVolume(const std::string& path)
{
    LoadSteps steps;
    steps.createRenderObjects = createRenderObjects;
    steps.markLoaded = [](const std::string& name) {
        defaultScene().statusText = fs::path(name).filename().string();
        renderState.dataLoaded = true;
    };
    if (!loadDataSet(path, steps))
        return false;
    renderState.modi = Modi::volume;
    defaultScene().prepareDrawing();
    return true;
}

void apply(const Shot& shot, float step)
{
    RenderState& s = renderState;
    s.modi = shot.modi;
    s.rendermode = shot.rendermode;
    s.lighting = shot.lighting;
    s.stepmode = shot.stepmode;
    s.stepSize = step;
    s.isoValue = shot.iso;
    s.clipYPlus = shot.clipYPlus;
    s.sliceDirection = 2;
    s.slicePosition = 0.5f;
    sendUniformInt(uniform::modi, modeValue(s.modi));
    sendUniformInt(uniform::rendermode, modeValue(s.rendermode));
    sendUniformInt(uniform::lighting, s.lighting);
    sendUniformInt(uniform::stepmode, modeValue(s.stepmode));
    sendUniformFloat(uniform::dz, s.stepSize);
    sendUniformFloat(uniform::isoValue, s.isoValue);
    const float* rotation = shot.turnFace ? faceToEye : identity;
    std::copy(rotation, rotation + 16, renderState.cameraRotation.begin());
    const float* light = shot.turnFace ? faceLight : initialLight;
    sendUniformFloat(uniform::lightDirWorldX, light[0]);
    sendUniformFloat(uniform::lightDirWorldY, light[1]);
    sendUniformFloat(uniform::lightDirWorldZ, light[2]);
    if (renderContext->camera != nullptr)
        *renderContext->camera->zoom = shot.zoom;
    if (renderContext->rayCaster != nullptr)
        renderContext->rayCaster->entryExitDirty = true;
}

std::vector<unsigned char> frame()
{
    drawFrame();
    glFinish();
    std::vector<unsigned char> pixels(size_t(viewWidth) * viewHeight * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewWidth, viewHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Root mean square difference of the colour channels, in percent of full scale.
double rmsePercent(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (int c = 0; c < 3; ++c, ++count) {
            double d = (double(a[i + c]) - double(b[i + c])) / 255.0;
            sum += d * d;
        }
    return 100.0 * std::sqrt(sum / double(count));
}

bool savePicture(const fs::path& folder, const std::string& name);

std::vector<unsigned char> frameAt(const Shot& shot, float step)
{
    apply(shot, step);
    return frame();
}

// The default picture at step 0.005 against 0.001, and 0.001 against 0.0005: how far the
// finer reference itself still moves (dither and 8-bit rounding) is the floor of the first.
// With a folder, the pictures at 0.005 and 0.001 are written there too.
int compareSteps(const fs::path& folder)
{
    for (const Shot& shot : {shots[0], shots[1]}) {
        Shot initialView = shot;
        initialView.turnFace = false;
        for (float step : {0.005f, 0.001f}) {
            apply(initialView, step);
            if (!folder.empty())
                savePicture(folder, std::string(shot.name) + (step > 0.002f ? "_step0.005" : "_step0.001"));
        }
        const std::vector<unsigned char> coarse = frameAt(initialView, 0.005f);
        const std::vector<unsigned char> fine = frameAt(initialView, 0.001f);
        const std::vector<unsigned char> finer = frameAt(initialView, 0.0005f);
        std::printf(
            "%-16s RMSE(step 0.005, step 0.001) = %.3f %%   RMSE(step 0.001, step 0.0005) = %.3f %%\n",
            shot.name, rmsePercent(coarse, fine), rmsePercent(fine, finer));
    }
    return 0;
}

// Writes the frame that the screenshot code saves as folder/name.png.
bool savePicture(const fs::path& folder, const std::string& name)
{
    const fs::path previous = fs::current_path();
    const fs::path scratch = fs::temp_directory_path() / ("render_gallery_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    fs::current_path(scratch);
    const std::string shot = nextScreenshotName();
    saveScreenshot();
    fs::current_path(previous);
    const fs::path target = folder / (name + ".png");
    std::error_code error;
    fs::copy_file(scratch / shot, target, fs::copy_options::overwrite_existing, error);
    fs::remove_all(scratch);
    if (error)
        std::fprintf(stderr, "render_gallery: could not write %s\n", target.c_str());
    return !error;
}

int writePictures(const fs::path& folder)
{
    fs::create_directories(folder);
    int failures = 0;
    for (const Shot& shot : shots) {
        apply(shot, 0.005f);
        failures += savePicture(folder, shot.name) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

}   // namespace

int main(int argc, char** argv)
{
    const bool steps = argc >= 3 && std::strcmp(argv[1], "--steps") == 0;
    if (argc != 3 && !(steps && argc == 4)) {
        std::fprintf(
            stderr, "usage: render_gallery VOLUME.dat OUTDIR | render_gallery --steps VOLUME.dat [OUTDIR]\n");
        return 2;
    }
    const std::string volume = argv[steps ? 2 : 1];
    const fs::path folder = steps ? (argc == 4 ? fs::absolute(argv[3]) : fs::path()) : fs::absolute(argv[2]);
    if (!folder.empty())
        fs::create_directories(folder);
    if (!openWindow(argc, argv) || !loadVolume(volume)) {
        std::fprintf(stderr, "render_gallery: cannot open the window or load %s\n", volume.c_str());
        return 1;
    }
    return steps ? compareSteps(folder) : writePictures(folder);
}
