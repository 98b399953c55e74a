// Times a step in time: the next volume of a series held in memory shown in the viewer's scene
// (its samples, gradients and brick grid uploaded again, scene/volume_in_time.h), and the frame
// drawn after it, against the whole load sequence of the same volume from its file as the
// baseline, all in the same run. The volumes are the demo head at 181 x 217 x 181 (or the sizes
// given), each later one shifted by a voxel; 20 steps, median and largest. One line per step:
//
//   RESULT step=<name> ms=<median> largest_ms=<t> ratio=<x to the full load>
//
// Needs a display; from the build directory:
//
//   ../scripts/with-display.sh bench/volume_step_bench [SIZE_X SIZE_Y SIZE_Z]
#include "core/render_context.h"
#include "core/still_frames.h"
#include "core/window_state.h"
#include "render/camera.h"
#include "scene/scene.h"
#include "scene/volume_in_time.h"
#include "tests/support/gl_context.h"
#include "tools/volume_shapes.h"
#include "volume/volume.h"
#include "volume/volume_series.h"

#include <GL/glew.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int series = 4;
constexpr int steps = 20;

// Runs f with standard output sent to /dev/null so that the load's lines stay off the report.
double quietMilliseconds(const std::function<void()>& f)
{
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    const int saved = dup(1);
    dup2(null, 1);
    close(null);
    const auto start = std::chrono::steady_clock::now();
    f();
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The shown volume's texels, each later volume shifted by one more voxel along x.
void attachSeries(Volume& volume)
{
    auto kept = std::make_shared<VolumeSeries>();
    kept->volumes.resize(series);
    for (int k = 1; k < series; ++k) {
        SampleTexels& samples = kept->volumes[size_t(k)].samples;
        samples.resize(volume.samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = volume.samples[i >= size_t(k) ? i - size_t(k) : i];
    }
    volume.series = kept;
}

// The first frame of the view, as the display callback draws it: the camera's projection, then
// the scene (entry and exit images and the ray casting).
void drawFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const RenderArea area = windowState.renderArea();
    const float a = float(area.width) / float(std::max(1, area.height)), k = 0.7f;
    glFrustum(-k * a, k * a, -k, k, 15, 150);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    stillFrames.restart();
    drawScene(*renderContext, area);
}

struct Figures {
    double median = 0.0, largest = 0.0;
};

Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void report(const char* step, const Figures& figures, double baseline)
{
    std::printf("RESULT step=%s ms=%.1f largest_ms=%.1f ratio=%.3f\n", step, figures.median, figures.largest,
        figures.median / baseline);
    std::fflush(stdout);
}

}   // namespace

int main(int argc, char** argv)
{
    int size[3] = {181, 217, 181};
    for (int a = 0; a < 3 && a + 1 < argc; ++a)
        size[a] = std::atoi(argv[a + 1]);
    ensureGlContext();
    const std::string file = (std::filesystem::temp_directory_path() / "kestrane-step-bench.dat").string();
    if (!writeShapeFile(file, VolumeShape::Demo, size[0], size[1], size[2])) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    Scene& scene = defaultScene();
    std::vector<double> loads;
    for (int run = 0; run < 3; ++run)
        loads.push_back(quietMilliseconds([&] { scene.loadVolume(file); }));
    std::filesystem::remove(file);
    scene.setModi(Modi::volume);
    attachSeries(currentVolume);
    quietMilliseconds(drawFrame);
    std::vector<double> stepTimes, frameTimes, shownTimes;
    for (int k = 0; k < steps; ++k) {
        stepTimes.push_back(quietMilliseconds([&] { stepVolumeInTime(scene, 1); }));
        frameTimes.push_back(quietMilliseconds(drawFrame));
        shownTimes.push_back(stepTimes.back() + frameTimes.back());
    }
    const Figures load = figuresOf(loads);
    const RenderArea area = windowState.renderArea();
    std::printf("- %d x %d x %d, %d volumes in memory, %d steps, frames of %d x %d\n", size[0], size[1], size[2],
        series, steps, area.width, area.height);
    report("full_load", load, load.median);
    report("step", figuresOf(stepTimes), load.median);
    report("frame_after_step", figuresOf(frameTimes), load.median);
    report("step_and_frame", figuresOf(shownTimes), load.median);
    return 0;
}
