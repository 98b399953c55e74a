// Frame time of the ray caster: generated demo heads of 256^3 and 512^3 voxels in an
// 800 x 700 render area, every method with the fixed and the adaptive step, the camera
// turned between frames (so the entry and exit images are redrawn too), glFinish after each
// frame, median of the frames. A reference pass (rendermode 4: the same samples along the
// same rays, only summed) gives each method's ratio.
//
//   DISPLAY=:99 build/bench/render_frame_bench [--frames N] [--sizes 256,512]
//
// Run it from the source or the build tree (it loads shaders/ from the working directory).
#include "app/window_state.h"
#include "panel/render_state.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"
#include "render/render_context.h"
#include "render/render_objects.h"
#include "render/shader_program.h"
#include "tools/volume_shapes.h"
#include "volume/data_set.h"
#include "volume/gradients.h"
#include "volume/volume.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int viewWidth = 800;
const int viewHeight = 700;

struct Method {
    const char* name;
    int rendermode;
    int lighting;
};

const Method methods[] = {
    {"reference", 4, 0},
    {"compositing", 0, 0},
    {"compositing+light", 0, 1},
    {"x-ray", 1, 0},
    {"mip", 2, 0},
    {"first hit", 3, 0},
};

void setInt(const char* name, int value)
{
    shaderProgram->bind();
    shaderProgram->setUniformInt(name, value);
    shaderProgram->unbind();
}

void setFloat(const char* name, float value)
{
    shaderProgram->bind();
    shaderProgram->setUniformFloat(name, value);
    shaderProgram->unbind();
}

// Runs f with the standard output sent to /dev/null: the gradients' progress lines would
// bury the table.
template <class F> void withoutStdout(F f)
{
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    f();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

// The demo head through the load sequence's own gradients and uploads, so that the textures
// have the formats and filters a user's volume gets; the host copies are released afterwards.
void uploadDemoVolume(int size)
{
    std::printf("- generating %d^3 demo volume ...\n", size);
    std::fflush(stdout);
    std::vector<uint16_t> raw = makeVolumeShape(VolumeShape::Demo, size, size, size);
    currentVolume.samples.assign(raw.size(), 0.0f);
    for (size_t i = 0; i < raw.size(); ++i)
        currentVolume.samples[i] = raw[i] / 4095.0f;
    std::vector<uint16_t>().swap(raw);
    currentVolume.sizeX = currentVolume.sizeY = currentVolume.sizeZ = size;
    renderState.sliceCountX = renderState.sliceCountY = renderState.sliceCountZ = size;
    withoutStdout([] { computeGradients(); });
    uploadIntensityTexture();
    uploadGradientData();
    std::vector<float>().swap(gradients);
    std::vector<float>(1, 0.0f).swap(currentVolume.samples);
}

// Faint skin, opaque bone: what a user sets for the head.
void uploadTransferFunction()
{
    std::vector<uint8_t> table(4096 * 4);
    for (int i = 0; i < 4096; ++i) {
        float v = i / 4095.0f;
        float skin = std::clamp((v - 0.12f) / 0.08f, 0.0f, 1.0f) * 0.06f;
        float bone = std::clamp((v - 0.5f) / 0.3f, 0.0f, 1.0f);
        uint8_t* t = &table[i * 4];
        t[0] = 255;
        t[1] = uint8_t(255 * (0.6f + 0.4f * bone));
        t[2] = uint8_t(255 * (0.4f + 0.6f * bone));
        t[3] = uint8_t(255 * std::max(skin, bone * 0.8f));
    }
    GLuint name = 0;
    glActiveTextureARB(GL_TEXTURE3);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_1D, name);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA8, 4096, 0, GL_RGBA, GL_UNSIGNED_BYTE, table.data());
}

// Rotation about the scene's z axis by the given angle, column-major.
void turnAboutZ(float* m, float degrees)
{
    float a = degrees * 3.14159265f / 180.0f;
    std::fill(m, m + 16, 0.0f);
    m[0] = std::cos(a), m[1] = std::sin(a), m[4] = -std::sin(a), m[5] = std::cos(a);
    m[10] = m[15] = 1.0f;
}

double frameMilliseconds()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float a = float(viewWidth) / viewHeight, k = 0.7f;
    glFrustum(-k * a, k * a, -k, k, 15, 150);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto start = std::chrono::steady_clock::now();
    drawScene();
    glFinish();
    auto stop = std::chrono::steady_clock::now();
    glutSwapBuffers();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The methods take turns frame by frame, so that a change in the machine's load hits all of
// them alike and the ratios stay fair.
std::vector<double> medianFrames(int frames, float* rotation)
{
    const size_t count = sizeof(methods) / sizeof(methods[0]);
    std::vector<std::vector<double>> times(count);
    for (int frame = 0; frame < frames; ++frame) {
        for (size_t m = 0; m < count; ++m) {
            setInt("rendermode", methods[m].rendermode);
            setInt("lighting", methods[m].lighting);
            turnAboutZ(rotation, 20.0f + 3.0f * frame);
            currentRayCaster->entryExitDirty = true;   // what the "Rotation" control does
            times[m].push_back(frameMilliseconds());
        }
    }
    std::vector<double> medians;
    for (const auto& t : times)
        medians.push_back(median(t));
    return medians;
}

}   // namespace

int main(int argc, char** argv)
{
    int frames = 30;
    std::vector<int> sizes = {256, 512};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--sizes") == 0) {
            sizes.clear();
            for (const char* p = argv[i + 1]; *p;) {
                sizes.push_back(std::atoi(p));
                const char* comma = std::strchr(p, ',');
                p = comma ? comma + 1 : p + std::strlen(p);
            }
        }
    }

    glutInit(&argc, argv);
    glutInitWindowSize(viewWidth, viewHeight);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    windowState.mainWindow = glutCreateWindow("render_frame_bench");
    if (glewInit() != GLEW_OK)
        return 1;
    renderContext = new RenderContext();
    shaderProgram = new ShaderProgram();
    loadShaderProgram();
    windowState.viewportX = windowState.viewportY = 0;
    windowState.viewportWidth = viewWidth;
    windowState.viewportHeight = viewHeight;
    glViewport(0, 0, viewWidth, viewHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    float rotation[16];
    float translation[2] = {0, 0};
    turnAboutZ(rotation, 0);
    Color white(1, 1, 1, 1);
    currentLight = new Light(white, white, white, renderState.specularExponent);
    currentRayCaster = new RayCaster(currentLight, shaderProgram);
    currentCamera = new Camera(rotation, 1.0f, translation);
    uploadTransferFunction();
    setInt("modi", 1);
    setFloat("dz", 0.005f);
    setFloat("isoValue", 0.5f);

    std::printf("%-6s %-9s %-18s %10s %8s\n", "volume", "step", "method", "median ms", "ratio");
    for (int size : sizes) {
        uploadDemoVolume(size);
        for (int stepmode : {1, 0}) {
            setInt("stepmode", stepmode);
            std::vector<double> ms = medianFrames(frames, rotation);
            const size_t count = sizeof(methods) / sizeof(methods[0]);
            for (size_t m = 0; m < count; ++m)
                std::printf("%-6d %-9s %-18s %10.1f %8.2f\n", size, stepmode == 1 ? "fix" : "adaptiv",
                    methods[m].name, ms[m], ms[m] / ms[0]);
            std::fflush(stdout);
        }
    }
    return 0;
}
