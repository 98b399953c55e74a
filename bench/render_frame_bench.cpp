// Frame time of the ray caster in an 800 x 700 render area: every method on generated demo
// heads (256^3, 512^3, and "mri": an anisotropic 301 x 370 x 316 head with scanner noise) or
// on a volume file, with the fixed and the adaptive step, the camera turned 3 degrees between
// frames (so the entry and exit images are redrawn too), glFinish after each frame, median of
// the frames. A reference pass (rendermode 4: the same samples along the same rays, only
// summed) gives each method's ratio in the table; one RESULT line per method follows it:
//
//   RESULT method=<name> ms=<median> frames=<N> size=<WxH> volume=<name> step=<step>
//
// Then, the view left alone, the still frames of each method until their average converges:
//
//   CONVERGED method=<name> frames=<N> ms=<total> full_frames=<ms / median ms> volume=<name> step=<step>
//
// First hit's still frames search where its surface may lie between two samples by bounds that
// each volume makes once, for the first of them; their time comes apart, before (once a volume):
//
//   CROSSING_BOUNDS ms=<time> volume=<name>
//
// With --overlay FILE each step times every method on the volume alone and with FILE laid over
// it (scene/overlay.h), in turns (two rounds each, the smaller median kept; the programs are
// compiled again at each change), instead of the table above:
//
//   OVERLAY method=<name> alone_ms=<median> overlay_ms=<median> ratio=<overlay / alone> volume=<name> step=<step>
//
//   DISPLAY=:99 build/bench/render_frame_bench [--file PATH] [--volumes head256,head512,mri]
//       [--methods compositing,compositing-lit,xray,mip,firsthit,reference] [--frames N]
//       [--step S|adaptive] [--skip on|off] [--drag on|off] [--gradients texture|density]
//       [--still on|off] [--slab-voxels N] [--labels on|off] [--save DIR] [--compare DIR]
//       [--layout one|four] [--overlay FILE]
//
// --layout four times, beside each method's single 3D view, the same render area in the
// viewer's four views (three slices and the 3D view in a quadrant), frame for frame in turns:
//
//   FOUR method=<name> ms=<median> single_ms=<median> ratio=<four / single> fps=<1000 / ms> drag=on|off
//
// With --drag on the four views' frames are those of a crosshair drag: the slices move through
// another voxel every frame, the camera stays, and the 3D view keeps its picture (its finished
// average) as the viewer's does. The line then ends in restarted_ms=<median> speedup=<ratio>:
// other four views in the same turns whose 3D view starts again at every frame, as the
// viewer's did before it kept it.
//
// --drag on times the frames drawn while a camera drag is held (the interactive frames), each
// method's picture size chosen from its own frame times as in the viewer; its RESULT lines end
// in reduction=<window pixels per drag-frame pixel along each axis> at the last frame.
// --slab-voxels N cuts a volume file into slabs of N voxels, as one past the driver's textures.
// --labels on|off opens the file as a label map or as densities (by default: as the viewer would).
// --still off draws every frame straight to the window, without the still frames' average.
// --gradients density lights with gradients worked out in the shader, texture with the
// gradient texture (by default as the load chose).
// --save writes the last frame of each method as DIR/<volume>-<step>-<method>.png; --compare
// reads those of another run and prints the largest channel difference per method. The same
// workload on a baseline commit, in the same run: bench/compare_render_frames.sh. Run it from
// the source or the build tree (it loads shaders/ from the working directory).
#include "scene/load_sequence.h"
#include "volume/label_map.h"
#include "core/render_context.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "gl/shader_constants.h"
#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"
#include "render/render_objects.h"
#include "scene/four_views.h"
#include "scene/scene.h"
#include "tools/volume_shapes.h"
#include "textures/data_set.h"
#include "volume/gradients.h"
#include "volume/texels.h"
#include "volume/volume.h"
#include "core/interactive_frames.h"
#include "core/still_frames.h"
#include "transfer/lookup_texture.h"
#include "volume/brick_grid.h"
#include "textures/crossing_bound_texture.h"
#include "volume/volume_bricks.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int viewWidth = 800;
const int viewHeight = 700;

struct Method {
    const char* name;
    RenderMode rendermode;
    int lighting;
};

const Method allMethods[] = {
    {"reference", RenderMode::referenceSum, 0},
    {"compositing", RenderMode::compositing, 0},
    {"compositing-lit", RenderMode::compositing, 1},
    {"xray", RenderMode::xray, 0},
    {"mip", RenderMode::mip, 0},
    {"firsthit", RenderMode::firstHit, 0},
};

// A fixed step of dz box units, or the adaptive one (dz <= 0).
struct Step {
    float dz;
    std::string name() const { return dz > 0 ? std::to_string(dz).substr(0, 6) : "adaptive"; }
};

struct Options {
    std::string file;
    std::vector<std::string> volumes = {"head256", "head512"};
    std::vector<Method> methods;
    std::vector<Step> steps = {{0.005f}, {0.0f}};
    int frames = 30;
    int skip = -1;   // -1: as the shader starts; 0 off; 1 on
    bool drag = false;
    int gradientsFromDensity = -1;   // -1: as the load chose
    bool still = true;
    bool fourViews = false;
    std::string saveDir, compareDir;
    std::string overlay;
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

std::vector<std::string> splitList(const char* text)
{
    std::vector<std::string> items;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty())
                items.push_back(item);
            item.clear();
            if (*p == '\0')
                return items;
        } else {
            item += *p;
        }
    }
}

// Runs f with the standard output sent to /dev/null: the load's progress lines would bury
// the table.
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

// Uniform noise of up to 48 (of 4095) everywhere, as a scanner leaves in the air around a head.
void addScannerNoise(std::vector<uint16_t>& raw)
{
    uint32_t state = 12345u;
    for (uint16_t& sample : raw) {
        state = state * 1664525u + 1013904223u;
        sample = uint16_t(std::min(4095u, sample + (state >> 16) % 49u));
    }
}

// A generated head through the load sequence's own gradients and uploads, so that the
// textures have the formats and filters a user's volume gets.
bool uploadGeneratedVolume(const std::string& name)
{
    int size[3] = {0, 0, 0};
    float spacing[3] = {1.0f, 1.0f, 1.0f};
    if (name == "mri") {
        const int mri[3] = {301, 370, 316};
        const float mriSpacing[3] = {0.9f, 0.75f, 0.85f};
        std::copy(mri, mri + 3, size);
        std::copy(mriSpacing, mriSpacing + 3, spacing);
    } else if (name.rfind("head", 0) == 0 && std::atoi(name.c_str() + 4) > 0) {
        size[0] = size[1] = size[2] = std::atoi(name.c_str() + 4);
    } else {
        return false;
    }
    std::vector<uint16_t> raw = makeVolumeShape(VolumeShape::Demo, size[0], size[1], size[2]);
    if (name == "mri")
        addScannerNoise(raw);
    currentVolume.samples.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        currentVolume.samples[i] = texelOfSample(raw[i]);
    std::vector<uint16_t>().swap(raw);
    currentVolume.sizeX = size[0];
    currentVolume.sizeY = size[1];
    currentVolume.sizeZ = size[2];
    currentVolume.spacingX = spacing[0];
    currentVolume.spacingY = spacing[1];
    currentVolume.spacingZ = spacing[2];
    renderState.sliceCountX = size[0];
    renderState.sliceCountY = size[1];
    renderState.sliceCountZ = size[2];
    withoutStdout([] {
        computeBrickGrid(currentVolume, brickGrid);
        uploadIntensityTexture();
        uploadGradientTexture();
    });
    return true;
}

// Only the volume's own steps of a load: the frames keep the scene objects made at start.
bool loadVolumeFile(const std::string& file) { return loadDataSet(file, LoadSteps()); }

bool uploadVolume(const std::string& name, const std::string& file)
{
    std::printf("- preparing %s ...\n", file.empty() ? name.c_str() : file.c_str());
    std::fflush(stdout);
    bool loaded = false;
    if (file.empty())
        loaded = uploadGeneratedVolume(name);
    else
        withoutStdout([&] { loaded = loadVolumeFile(file); });
    renderContext->rayCaster->grid = volumeGridOf(currentVolume);
    return loaded;
}

// Faint skin, opaque bone: what a user sets for the head (after each volume: the bricks are
// classified with it).
void uploadTransferFunction()
{
    std::vector<uint8_t> table(lookupTexelCount * 4);
    for (int i = 0; i < lookupTexelCount; ++i) {
        float v = i / float(lookupTexelCount - 1);
        float skin = std::clamp((v - 0.12f) / 0.08f, 0.0f, 1.0f) * 0.06f;
        float bone = std::clamp((v - 0.5f) / 0.3f, 0.0f, 1.0f);
        uint8_t* t = &table[i * 4];
        t[0] = 255;
        t[1] = uint8_t(255 * (0.6f + 0.4f * bone));
        t[2] = uint8_t(255 * (0.4f + 0.6f * bone));
        t[3] = uint8_t(255 * std::max(skin, bone * 0.8f));
    }
    static GLuint name = 0;
    static GLuint segments = 0;
    std::vector<float> scratch;
    uploadTransferTextures(table.data(), brickGrid, name, scratch, segments);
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
    glViewport(0, 0, viewWidth, viewHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float a = float(viewWidth) / viewHeight, k = 0.7f;
    glFrustum(-k * a, k * a, -k, k, 15, 150);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto start = std::chrono::steady_clock::now();
    drawScene(*renderContext, windowState.renderArea());
    glFinish();
    auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

// The four views of the volume uploaded last, over the whole render area; with a crosshair
// drag also others whose 3D view starts again at every frame.
std::unique_ptr<FourViews> fourViews, restartedFourViews;

// A frame of the four views as the viewer draws one after a change. During a crosshair drag
// the slices pass through another voxel and the camera stays: the 3D view's still frames start
// again only when restart says; otherwise the camera turns as the single view's does and they
// do.
double fourViewFrameMilliseconds(FourViews& views, const float* rotation, int frame, bool crosshairDrag, bool restart)
{
    if (crosshairDrag) {
        const int voxel[3] = {
            (7 * frame) % currentVolume.sizeX, (5 * frame) % currentVolume.sizeY, (3 * frame) % currentVolume.sizeZ};
        views.passThrough(Quadrant::axial, voxel);
    } else {
        std::copy(rotation, rotation + 16, renderState.cameraRotation.begin());
    }
    if (restart || !crosshairDrag)
        views.restartStillFrames();
    glViewport(0, 0, viewWidth, viewHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto start = std::chrono::steady_clock::now();
    views.draw();
    glFinish();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<uint8_t> readFrame()
{
    std::vector<uint8_t> pixels(size_t(viewWidth) * viewHeight * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewWidth, viewHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

struct Difference {
    int largest = -1;        // channel levels; -1 when the saved picture cannot be read
    int pixelsOverOne = 0;   // pixels with a channel more than one level off
};

Difference differenceToSaved(const std::vector<uint8_t>& pixels, const std::string& path)
{
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    Difference d;
    if (ilLoadImage(path.c_str()) && ilGetInteger(IL_IMAGE_WIDTH) == viewWidth &&
        ilGetInteger(IL_IMAGE_HEIGHT) == viewHeight) {
        std::vector<uint8_t> saved(pixels.size());
        ilCopyPixels(0, 0, 0, viewWidth, viewHeight, 1, IL_RGBA, IL_UNSIGNED_BYTE, saved.data());
        d.largest = 0;
        for (size_t i = 0; i < saved.size(); i += 4) {
            int pixel = 0;
            for (size_t c = i; c < i + 4; ++c)
                pixel = std::max(pixel, std::abs(int(saved[c]) - int(pixels[c])));
            d.largest = std::max(d.largest, pixel);
            d.pixelsOverOne += pixel > 1;
        }
    }
    ilDeleteImages(1, &name);
    return d;
}

void savePicture(std::vector<uint8_t> pixels, const std::string& path)
{
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    ilTexImage(viewWidth, viewHeight, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
    ilEnable(IL_FILE_OVERWRITE);
    ilSaveImage(path.c_str());
    ilDeleteImages(1, &name);
}

// The drag-frame sizes of the methods, while they take turns.
std::vector<InteractiveFrames> dragControllers;

void selectMethod(const Method& method)
{
    defaultScene().setMethod(method.rendermode);
    defaultScene().setLighting(method.lighting != 0);
}

// The methods take turns frame by frame, so that a change in the machine's load hits all of
// them alike and the ratios stay fair. The last frame of each method stays for pictures.
// The medians of each method's times (none where there are none).
std::vector<double> mediansOf(const std::vector<std::vector<double>>& times)
{
    std::vector<double> medians;
    for (const auto& t : times)
        if (!t.empty())
            medians.push_back(median(t));
    return medians;
}

struct FourViewMedians {
    std::vector<double> ms, restartedMs;
};

std::vector<double> medianFrames(
    const Options& options, float* rotation, std::vector<std::vector<uint8_t>>& last, FourViewMedians& four)
{
    const size_t count = options.methods.size();
    std::vector<std::vector<double>> times(count), fourTimes(count), restartedTimes(count);
    last.assign(count, {});
    // Each method's drag frames choose their own size from their own times, as the viewer's do.
    dragControllers.assign(count, interactiveFrames);
    for (int frame = 0; frame < options.frames; ++frame) {
        for (size_t m = 0; m < count; ++m) {
            selectMethod(options.methods[m]);
            turnAboutZ(rotation, 20.0f + 3.0f * frame);
            renderContext->rayCaster->entryExitDirty = true;   // what the "Rotation" control does
            interactiveFrames = dragControllers[m];
            times[m].push_back(frameMilliseconds());
            if (options.drag)
                interactiveFrames.recordDragFrame(times[m].back());
            dragControllers[m] = interactiveFrames;
            if (frame + 1 == options.frames && !(options.saveDir.empty() && options.compareDir.empty()))
                last[m] = readFrame();
            glutSwapBuffers();
            if (fourViews) {
                fourTimes[m].push_back(fourViewFrameMilliseconds(*fourViews, rotation, frame, options.drag, false));
                glutSwapBuffers();
            }
            if (restartedFourViews) {
                restartedTimes[m].push_back(
                    fourViewFrameMilliseconds(*restartedFourViews, rotation, frame, options.drag, true));
                glutSwapBuffers();
            }
        }
    }
    four.ms = mediansOf(fourTimes);
    four.restartedMs = mediansOf(restartedTimes);
    return mediansOf(times);
}

bool parseOptions(int argc, char** argv, Options& options)
{
    std::vector<std::string> methodNames;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--frames") {
            options.frames = std::max(1, std::atoi(value));
        } else if (flag == "--file") {
            options.file = value;
            options.volumes = {"file"};
        } else if (flag == "--volumes" || flag == "--sizes") {
            options.volumes.clear();
            for (const std::string& v : splitList(value))
                options.volumes.push_back(std::isdigit(v[0]) ? "head" + v : v);
        } else if (flag == "--methods") {
            methodNames = splitList(value);
        } else if (flag == "--step") {
            options.steps.clear();
            for (const std::string& s : splitList(value))
                options.steps.push_back({s == "adaptive" ? 0.0f : float(std::atof(s.c_str()))});
        } else if (flag == "--skip") {
            options.skip = std::strcmp(value, "off") == 0 ? 0 : 1;
        } else if (flag == "--drag") {
            options.drag = std::strcmp(value, "on") == 0;
        } else if (flag == "--gradients") {
            options.gradientsFromDensity = std::strcmp(value, "density") == 0 ? 1 : 0;
        } else if (flag == "--slab-voxels") {
            textureKnobs.forcedSlabVoxels = std::max(0, std::atoi(value));
        } else if (flag == "--labels") {
            parseLabelSwitch(value, labelChoice.labels);
        } else if (flag == "--still") {
            options.still = std::strcmp(value, "off") != 0;
        } else if (flag == "--layout") {
            options.fourViews = std::strcmp(value, "four") == 0;
        } else if (flag == "--save") {
            options.saveDir = value;
        } else if (flag == "--compare") {
            options.compareDir = value;
        } else if (flag == "--overlay") {
            options.overlay = value;
        } else {
            std::fprintf(stderr, "render_frame_bench: unknown option %s\n", flag.c_str());
            return false;
        }
    }
    for (const Method& m : allMethods)
        if (methodNames.empty() ||
            std::find(methodNames.begin(), methodNames.end(), m.name) != methodNames.end())
            options.methods.push_back(m);
    if (options.methods.empty()) {
        std::fprintf(stderr, "render_frame_bench: no known method in --methods\n");
        return false;
    }
    return true;
}

void reportPictures(
    const Options& options, const std::string& prefix, const std::vector<std::vector<uint8_t>>& last)
{
    for (size_t m = 0; m < options.methods.size(); ++m) {
        const std::string file = prefix + "-" + options.methods[m].name + ".png";
        if (!options.saveDir.empty())
            savePicture(last[m], options.saveDir + "/" + file);
        if (!options.compareDir.empty()) {
            const Difference d = differenceToSaved(last[m], options.compareDir + "/" + file);
            std::printf("PICTURE method=%s volume=%s largest_difference=%d pixels_over_one=%d\n",
                options.methods[m].name, prefix.c_str(), d.largest, d.pixelsOverOne);
        }
    }
}

// The still frames of one method's view from a change on: how many, and their time together.
struct Convergence {
    int frames = 0;
    double ms = 0.0;
};

Convergence convergeStillFrames(const Method& method)
{
    selectMethod(method);
    stillFrames.restart();   // the method is set here past the settings' way to the program
    Convergence c;
    do {
        c.ms += frameMilliseconds();
        glutSwapBuffers();
    } while (stillFrames.accumulating());
    c.frames = stillFrames.frames();
    return c;
}

// First hit's crossing bounds, made once per volume for its first still frame: timed apart, so
// that CONVERGED is what every view of the volume takes after it.
void reportCrossingBounds(const Options& options, const std::string& volume)
{
    const bool firstHit = std::any_of(
        options.methods.begin(), options.methods.end(), [](const Method& m) { return m.rendermode == RenderMode::firstHit; });
    if (!firstHit || volumeTextures.crossingBoundsKept)
        return;
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    prepareCrossingBounds(rayCastVolume(), volumeTextures.slabLayout.count == 1);
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (volumeTextures.crossingBoundsKept)
        std::printf("CROSSING_BOUNDS ms=%.1f volume=%s\n", ms, volume.c_str());
}

void reportConvergence(const Options& options, const std::string& volume, const Step& step,
    const std::vector<double>& ms)
{
    if (!stillFrames.enabled || interactiveFrames.dragging())
        return;
    reportCrossingBounds(options, volume);
    for (size_t m = 0; m < options.methods.size(); ++m) {
        const Convergence c = convergeStillFrames(options.methods[m]);
        std::printf("CONVERGED method=%s frames=%d ms=%.1f full_frames=%.1f volume=%s step=%s\n",
            options.methods[m].name, c.frames, c.ms, c.ms / ms[m], volume.c_str(), step.name().c_str());
    }
}

// The volume's frames alone and overlaid take turns, so that the machine's load hits both alike.
constexpr int overlayRounds = 2;

bool compareOverlay(const Options& options, const std::string& volume, const Step& step, float* rotation)
{
    const size_t count = options.methods.size();
    std::vector<double> alone(count, 1e30), overlaid(count, 1e30);
    std::vector<std::vector<uint8_t>> last;
    for (int round = 0; round < overlayRounds; ++round)
        for (bool withOverlay : {false, true}) {
            bool laid = true;
            withoutStdout([&] {
                if (withOverlay)
                    laid = defaultScene().layOverlay(options.overlay);
                else
                    defaultScene().removeOverlay();
            });
            if (!laid)
                return false;
            FourViewMedians unused;   // the overlay's turns time the single layout
            const std::vector<double> ms = medianFrames(options, rotation, last, unused);
            std::vector<double>& kept = withOverlay ? overlaid : alone;
            for (size_t m = 0; m < count; ++m)
                kept[m] = std::min(kept[m], ms[m]);
        }
    for (size_t m = 0; m < count; ++m)
        std::printf("OVERLAY method=%s alone_ms=%.2f overlay_ms=%.2f ratio=%.2f volume=%s step=%s\n",
            options.methods[m].name, alone[m], overlaid[m], overlaid[m] / alone[m], volume.c_str(),
            step.name().c_str());
    std::fflush(stdout);
    defaultScene().removeOverlay();
    return true;
}

void runVolume(const Options& options, const std::string& volume, float* rotation)
{
    for (const Step& step : options.steps) {
        defaultScene().setStepMode(step.dz > 0 ? StepMode::fixed : StepMode::adaptive);
        defaultScene().setStepSize(step.dz > 0 ? step.dz : 0.005f);
        if (!options.overlay.empty()) {
            if (!compareOverlay(options, volume, step, rotation))
                std::fprintf(stderr, "render_frame_bench: %s\n", defaultScene().statusText.c_str());
            continue;
        }
        std::vector<std::vector<uint8_t>> last;
        FourViewMedians four;
        std::vector<double> ms = medianFrames(options, rotation, last, four);
        const std::vector<double>& fourMs = four.ms;
        std::vector<std::string> lines;
        for (size_t m = 0; m < options.methods.size(); ++m) {
            std::printf("%-8s %-9s %-16s %10.1f %8.2f\n", volume.c_str(), step.name().c_str(),
                options.methods[m].name, ms[m], ms[m] / ms[0]);
            char line[256];
            std::snprintf(line, sizeof line,
                "RESULT method=%s ms=%.2f frames=%d size=%dx%d volume=%s step=%s", options.methods[m].name,
                ms[m], options.frames, viewWidth, viewHeight, volume.c_str(), step.name().c_str());
            lines.push_back(line);
            if (options.drag)
                lines.back() += " reduction=" + std::to_string(dragControllers[m].pixelReduction());
        }
        for (size_t m = 0; m < fourMs.size(); ++m) {
            char line[256];
            std::snprintf(line, sizeof line, "FOUR method=%s ms=%.2f single_ms=%.2f ratio=%.2f fps=%.1f drag=%s",
                options.methods[m].name, fourMs[m], ms[m], fourMs[m] / ms[m], 1000.0 / fourMs[m],
                options.drag ? "on" : "off");
            lines.push_back(line);
            if (m < four.restartedMs.size()) {
                std::snprintf(line, sizeof line, " restarted_ms=%.2f speedup=%.2f", four.restartedMs[m],
                    four.restartedMs[m] / fourMs[m]);
                lines.back() += line;
            }
        }
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        reportPictures(options, volume + "-" + step.name(), last);
        reportConvergence(options, volume, step, ms);
        std::fflush(stdout);
    }
}

}   // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;

    glutInit(&argc, argv);
    glutInitWindowSize(viewWidth, viewHeight);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    windowState.mainWindow = glutCreateWindow("render_frame_bench");
    if (glewInit() != GLEW_OK)
        return 1;
    ilInit();
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    shaderProgram = new ShaderProgram();
    withoutStdout([] { loadShaderProgram(); });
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
    float zoom = 1.0f;
    turnAboutZ(rotation, 0);
    Color white(1, 1, 1, 1);
    renderContext->light = new Light(white, white, white, renderState.specularExponent);
    renderContext->rayCaster = new RayCaster(renderContext->light, shaderProgram, renderState, stillFrames, interactiveFrames);
    renderContext->camera = new Camera(rotation, &zoom, translation);
    setInt(uniform::modi, modeValue(Modi::volume));
    setFloat(uniform::isoValue, 0.5f);
    if (options.skip >= 0)
        setInt(uniform::skipEmptySpace, options.skip);
    if (options.drag) {
        interactiveFrames.setDragging(DragSource::ViewControl, true);
    }
    stillFrames.enabled = options.still;

    std::printf("%-8s %-9s %-16s %10s %8s\n", "volume", "step", "method", "median ms", "ratio");
    for (const std::string& volume : options.volumes) {
        if (!uploadVolume(volume, options.file)) {
            std::fprintf(stderr, "render_frame_bench: cannot prepare volume %s\n",
                options.file.empty() ? volume.c_str() : options.file.c_str());
            return 1;
        }
        uploadTransferFunction();
        renderState.dataLoaded = true;   // an overlay is laid over a loaded volume only
        if (options.gradientsFromDensity >= 0)
            setInt(uniform::gradientsFromDensity, options.gradientsFromDensity);
        const RenderArea area{0, 0, viewWidth, viewHeight};
        if (options.fourViews)
            fourViews = std::make_unique<FourViews>(defaultScene(), area);
        if (options.fourViews && options.drag)
            restartedFourViews = std::make_unique<FourViews>(defaultScene(), area);
        runVolume(options, volume, rotation);
    }
    fourViews.reset();   // their ray casters' GL objects go while the context is there
    restartedFourViews.reset();
    return 0;
}
