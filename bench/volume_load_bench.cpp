// Times the volume load for generated volumes (default 128^3, 256^3 and 512^3, or the edge
// lengths given as arguments): the file read with normalisation, the gradients alone, both
// texture uploads and the whole loadDataSet (without the panel's and renderer's steps), each
// as a ratio to a plain baseline over the same file (one bulk read and one pass writing the floats), with
// the peak resident memory each step adds per voxel (the whole load's includes the volume's own
// samples; the textures count too, since the software driver keeps them in this process). Then
// the real program is started on the same file with -datafile: the time from its start to its
// first frame, and to its first ray-cast frame (switched to at once), the median of --runs
// starts (3); --baseline-program EXECUTABLE SOURCE_DIR starts another build in turn with it
// (with its source tree's shaders) for a ratio measured in the same run. --file PATH times only
// the program on that file (a store past memory, say), with -hostmemory MB when --hostmemory
// is given; its ratios and bytes per voxel are then 0. A store that opens at its coarsest level
// first also gives the time to the first frame of the finer level. One line per step:
//
//   RESULT step=<name> ratio=<x> bytes_per_voxel=<b> size=<edge> ms=<t> peak_mb=<m>
//
// Needs a display; from the build directory:
//
//   ../scripts/with-display.sh bench/volume_load_bench [--no-program] [--runs N]
//       [--baseline-program EXECUTABLE SOURCE_DIR] [--file PATH [--hostmemory MB]] [SIZE...]
#include "scene/load_sequence.h"
#include "gl/shader_program.h"
#include "tests/support/app_driver.h"
#include "tools/volume_shapes.h"
#include "textures/data_set.h"
#include "volume/gradients.h"
#include "volume/slice_worker.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <fcntl.h>
#include <time.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

FILE* report = stdout;   // the real standard output; the loader's own lines go to /dev/null

// Runs f with standard output sent to /dev/null so the progress lines stay off the report.
template <typename F> void quietly(F&& f)
{
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    int saved = dup(1);
    dup2(null, 1);
    close(null);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

double millisecondsOf(const std::function<void()>& step)
{
    auto start = std::chrono::steady_clock::now();
    quietly(step);
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

long statusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    return -1;
}

bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// What the loader is compared against: the same bytes, one bulk read, one pass of floats.
void baselineRead(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    unsigned char header[6];
    if (file == nullptr || std::fread(header, 1, 6, file) != 6)
        std::abort();
    size_t count = size_t(header[0] | header[1] << 8) * size_t(header[2] | header[3] << 8) *
        size_t(header[4] | header[5] << 8);
    std::unique_ptr<uint16_t[]> raw(new uint16_t[count]);
    size_t got = std::fread(raw.get(), 2, count, file);
    std::fclose(file);
    std::vector<float> samples(count);
    for (size_t i = 0; i < got; ++i)
        samples[i] = raw[i] * (1.0f / 4095.0f);
    volatile float sink = samples[count / 2];
    (void)sink;
}

void dropTextures()
{
    for (GLuint* name : {&volumeTextures.intensity, &volumeTextures.gradient}) {
        if (*name != 0)
            glDeleteTextures(1, name);
        *name = 0;
    }
    glFinish();
}

void createContext(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    glutCreateWindow("volume_load_bench");
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "volume_load_bench: GLEW could not be initialised\n");
        std::exit(1);
    }
    if (fs::exists("shaders/volvis.vert") && fs::exists("shaders/volvis.frag")) {
        shaderProgram = new ShaderProgram();
        quietly([] { loadShaderProgram(); });
    }
}

struct Measured {
    double ms = 1e300;
    double bytesPerVoxel = 0.0;   // resident memory the step adds at its peak
};

// Best time of the repeats, and the memory of the last of them.
Measured measure(
    int repeats, size_t voxels, const std::function<void()>& prepare, const std::function<void()>& step)
{
    Measured result;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        malloc_trim(0);
        const long before = statusKilobytes("VmRSS:");
        const bool reset = resetPeakMemory();
        result.ms = std::min(result.ms, millisecondsOf(step));
        const long peak = statusKilobytes("VmHWM:");
        result.bytesPerVoxel = reset ? (peak - before) * 1024.0 / double(voxels) : -1.0;
    }
    return result;
}

// The gradient texels of every slice as the load makes them, kept in a few slots and dropped.
void computeGradientsOnly(const Volume& volume)
{
    const size_t sliceValues = size_t(volume.sizeX) * volume.sizeY * gradientTexelChannels;
    const int slots = int(std::min<size_t>(volume.sizeZ, 64));
    std::unique_ptr<uint16_t[]> data(new uint16_t[sliceValues * slots]);
    SlicePipeline pipeline(
        volume.sizeZ, volume.voxelCount(),
        [&](int z) {
            computeGradientTexels(volume, z, 0, volume.sizeY, data.get() + sliceValues * (z % slots));
        },
        slots);
    pipeline.drain([&](int z) { reportGradientSlice(z, volume.sizeZ); });
    reportGradientsComputed();
}

void printStep(const char* step, const char* name, int edge, const Measured& m, double baseline)
{
    std::fprintf(report, "  %-34s %10.1f ms  %6.2fx  %5.1f bytes/voxel\n", step, m.ms, m.ms / baseline,
        m.bytesPerVoxel);
    std::fprintf(report, "RESULT step=%s ratio=%.2f bytes_per_voxel=%.1f size=%d ms=%.1f\n", name,
        m.ms / baseline, m.bytesPerVoxel, edge, m.ms);
}

double bootSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + now.tv_nsec * 1e-9;
}

// When the process started, on the boot clock (in clock ticks, so to 10 ms).
double processStartSeconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t field = text.rfind(')');
    if (field == std::string::npos)
        return -1.0;
    std::istringstream rest(text.substr(field + 2));
    std::string value;
    for (int i = 3; i <= 22 && rest >> value; ++i) { }   // field 22: starttime
    return std::atof(value.c_str()) / double(sysconf(_SC_CLK_TCK));
}

size_t framesIn(const std::string& output)
{
    size_t count = 0;
    for (size_t at = output.find("frames/second"); at != std::string::npos;
         at = output.find("frames/second", at + 1))
        ++count;
    return count;
}

double waitForNewFrame(AppRun& app, size_t framesBefore)
{
    for (int i = 0; i < 30000 && app.running(); ++i) {
        if (framesIn(app.output()) > framesBefore)
            return bootSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1.0;
}

double waitForScreenshot(AppRun& app, const std::string& name)
{
    for (int i = 0; i < 30000 && app.running(); ++i) {
        if (fs::exists(app.path(name)))
            return bootSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1.0;
}

struct ProgramTimes {
    double firstFrame = -1.0;          // start to the first frame-rate line (the load done)
    double firstRayCastFrame = -1.0;   // start to the first ray-cast frame on screen
    double settled = -1.0;             // a store opened coarse first: start to the finer level's first frame
    long peakKilobytes = -1;
};

// Options given to the program after -datafile.
std::vector<std::string> programOptions;

// The program timed: this build's, or another one named on the command line.
struct Program {
    std::string executable, sourceDir;   // empty: this build's
    std::string name;                    // "baseline": the prefix of its step names
};

// The real program on the file. The frame-rate line opens each frame; the program starts in
// the slicing view, whose frame is one textured quad. The ray-cast frame is the one the
// "Volume Rendering" click asks for: a Ctrl+G sent (in the render area) as it starts is
// handled once it is on screen, and the screenshot's own time (the same moves and Ctrl+G at
// rest) comes off. The click's own latency is left out: the ray-cast frame is counted from the
// first frame on.
ProgramTimes timeTheProgram(const std::string& path, const Program& program)
{
    ProgramTimes times;
    std::vector<std::string> arguments = {"-datafile", path};
    arguments.insert(arguments.end(), programOptions.begin(), programOptions.end());
    AppRun app(arguments, false);
    if (!program.executable.empty())
        app.useProgram(program.executable, program.sourceDir);
    std::atomic<bool> watching{true};
    std::atomic<double> firstFrameAt{-1.0};
    std::thread watcher([&] {
        while (watching && firstFrameAt < 0) {
            if (app.output().find("frames/second") != std::string::npos)
                firstFrameAt = bootSeconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The first frame after a store's finer level was read, watched until the program is timed.
    std::atomic<bool> settling{true};
    std::atomic<double> settledAt{-1.0};
    std::thread settleWatcher([&] {
        while (settling && settledAt < 0) {
            const std::string output = app.output();
            const size_t read = output.find("of the store read.");
            if (read != std::string::npos && output.find("frames/second", read) != std::string::npos)
                settledAt = bootSeconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    struct Joined {
        std::atomic<bool>& running;
        std::thread& thread;
        ~Joined()
        {
            running = false;
            thread.join();
        }
    } settleJoined{settling, settleWatcher};
    try {
        app.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volume_load_bench: %s\n", e.what());
    }
    watching = false;
    watcher.join();
    const double started = processStartSeconds(app.programProcess());
    ControlRect control;
    if (firstFrameAt < 0 || started < 0 || !app.findControl("Volume Rendering", control)) {
        std::fprintf(stderr, "volume_load_bench: the program drew no frame\n%s\n", app.errors().c_str());
        return times;
    }
    times.firstFrame = firstFrameAt - started;
    // A store's finer level, read while the coarsest is drawn: the view settles on its first frame.
    if (app.output().find("is read while the window draws.") != std::string::npos) {
        for (int i = 0; i < 300000 && settledAt < 0 && app.running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (settledAt >= 0)
            times.settled = settledAt - started;
    }
    const int controlX = control.x + control.width / 2, controlY = control.y + control.height / 2;
    // Keys go to the window under the pointer: the Ctrl+G to the render area's.
    int width = 0, height = 0;
    app.windowSize(width, height);
    auto keyInTheRenderArea = [&] {
        app.moveTo(width - 20, height / 2);
        app.key("ctrl+g");
    };
    app.moveTo(controlX, controlY);
    app.settle();
    const size_t framesBefore = framesIn(app.output());
    const double clicked = bootSeconds();
    app.click(controlX, controlY);
    if (waitForNewFrame(app, framesBefore) < 0) {
        std::fprintf(stderr, "volume_load_bench: no frame after the click\n");
        return times;
    }
    keyInTheRenderArea();
    const double shown = waitForScreenshot(app, "Kestrane0000.png");
    app.moveTo(controlX, controlY);
    app.settle();
    const double asked = bootSeconds();
    keyInTheRenderArea();
    const double saved = waitForScreenshot(app, "Kestrane0001.png");
    if (shown < 0 || saved < 0) {
        std::fprintf(stderr, "volume_load_bench: no screenshot of the ray-cast frame\n");
        return times;
    }
    times.firstRayCastFrame = times.firstFrame + (shown - clicked) - (saved - asked);
    std::ifstream status("/proc/" + std::to_string(app.programProcess()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            times.peakKilobytes = std::atol(line.c_str() + 6);
    return times;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each program started runs times in turn (so that a busy spell of the shared machine hits all
// alike), the medians reported.
void reportThePrograms(const std::string& path, int edge, double baseline, size_t voxels,
    const std::vector<Program>& programs, int runs)
{
    std::vector<std::vector<ProgramTimes>> all(programs.size());
    for (int run = 0; run < runs; ++run)
        for (size_t p = 0; p < programs.size(); ++p) {
            ProgramTimes times;
            for (int attempt = 0; attempt < 3 && times.firstRayCastFrame < 0; ++attempt)
                times = timeTheProgram(path, programs[p]);   // a busy X server now and then turns it away
            if (times.firstRayCastFrame >= 0)
                all[p].push_back(times);
        }
    std::vector<double> raycast(programs.size(), -1.0);
    for (size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> first, cast, peak, settled;
        for (const ProgramTimes& t : all[p]) {
            if (t.settled >= 0)
                settled.push_back(t.settled);
            first.push_back(t.firstFrame);
            cast.push_back(t.firstRayCastFrame);
            peak.push_back(double(t.peakKilobytes));
        }
        if (cast.empty())
            continue;
        raycast[p] = median(cast);
        const double kilobytes = median(peak);
        const double bytes = voxels > 0 ? kilobytes * 1024.0 / double(voxels) : 0.0;
        auto line = [&](const std::string& step, const std::string& name, double seconds) {
            const double ratio = baseline > 0 ? seconds * 1000.0 / baseline : 0.0;
            std::fprintf(report,
                "  %-34s %10.1f ms  %6.2fx  %5.1f bytes/voxel (program peak %.0f MB, median of %zu)\n",
                step.c_str(), seconds * 1000.0, ratio, bytes, kilobytes / 1024, cast.size());
            std::fprintf(report, "RESULT step=%s ratio=%.2f bytes_per_voxel=%.1f size=%d ms=%.1f peak_mb=%.0f\n",
                name.c_str(), ratio, bytes, edge, seconds * 1000.0, kilobytes / 1024);
        };
        const std::string& name = programs[p].name;
        const std::string who = name.empty() ? "program" : name + " program";
        const std::string prefix = name.empty() ? "" : name + "_";
        line(who + " start to first frame", prefix + "first_frame", median(first));
        line(who + " start to first ray-cast", prefix + "first_raycast_frame", raycast[p]);
        if (!settled.empty())
            line(who + " start to the finer level", prefix + "settled", median(settled));
    }
    if (programs.size() > 1 && raycast[0] > 0 && raycast[1] > 0)
        std::fprintf(report, "RESULT step=first_raycast_frame_vs_%s ratio=%.2f size=%d\n",
            programs[1].name.c_str(), raycast[0] / raycast[1], edge);
    std::fflush(report);
}

void benchmark(int edge, const fs::path& dir, const std::vector<Program>& programs, int runs)
{
    const std::string path = (dir / ("cube" + std::to_string(edge) + ".dat")).string();
    if (!writeShapeFile(path, VolumeShape::Ball, edge, edge, edge)) {
        std::fprintf(stderr, "volume_load_bench: cannot write %s\n", path.c_str());
        return;
    }
    const size_t voxels = size_t(edge) * edge * edge;
    const int repeats = edge <= 256 ? 5 : 3;
    GLint max3D = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3D);
    std::fprintf(report, "%d^3 (%zu voxels, best of %d, %u threads)%s\n", edge, voxels, repeats,
        SlicePipeline::threadCount(edge, voxels),
        edge > max3D ? "  [larger than GL_MAX_3D_TEXTURE_SIZE: uploads fail]" : "");

    baselineRead(path);   // the file now sits in the page cache for every step alike
    auto nothing = [] {};
    const Measured baseline = measure(repeats, voxels, nothing, [&] { baselineRead(path); });
    Volume volume;
    SamplePassOutputs made;
    const Measured read = measure(
        repeats, voxels,
        [&] {
            volume = Volume();
            made = SamplePassOutputs();
        },
        [&] { readVolumeFile(path, volume, nullptr, VolumeSizeCheck(), &made); });
    const Measured gradientTime = measure(repeats, voxels, nothing, [&] { computeGradientsOnly(volume); });
    currentVolume = std::move(volume);
    const Measured intensityUpload = measure(repeats, voxels, dropTextures, [&] {
        uploadIntensityTexture();
        glFinish();
    });
    made = SamplePassOutputs();
    const Measured gradientUpload = measure(repeats, voxels, dropTextures, [] {
        uploadGradientTexture();
        glFinish();
    });
    auto fresh = [] {
        dropTextures();
        currentVolume = Volume();
    };
    const Measured whole = measure(repeats, voxels, fresh, [&] {
        loadDataSet(path, LoadSteps());
        glFinish();
    });
    fresh();

    const double b = baseline.ms;
    printStep("baseline (read + float pass)", "baseline", edge, baseline, b);
    printStep("read + normalise (+ texels, bricks)", "read_normalise", edge, read, b);
    printStep("gradients (computed only)", "gradients", edge, gradientTime, b);
    printStep("intensity texture upload", "intensity_upload", edge, intensityUpload, b);
    printStep("gradient texture (computed+upload)", "gradient_upload", edge, gradientUpload, b);
    printStep("whole loadDataSet", "load", edge, whole, b);
    std::fflush(report);
    if (!programs.empty())
        reportThePrograms(path, edge, b, voxels, programs, runs);
    fs::remove(path);
}

}   // namespace

int main(int argc, char** argv)
{
    // Every large buffer comes straight from the system and goes back when freed, so each step
    // pays its own page faults and the resident size falls back between the steps.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    std::vector<int> edges;
    std::vector<Program> programs = {Program()};
    int runs = 3;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--file" && i + 1 < argc)
            file = argv[++i];
        else if (word == "--hostmemory" && i + 1 < argc)
            programOptions = {"-hostmemory", argv[++i]};
        else if (word == "--no-program")
            programs.clear();
        else if (word == "--baseline-program" && i + 2 < argc && !programs.empty()) {
            programs.push_back(Program{argv[i + 1], argv[i + 2], "baseline"});
            i += 2;
        } else if (word == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            edges.push_back(std::atoi(argv[i]));
    }
    if (!file.empty()) {
        reportThePrograms(file, 0, 0.0, 0, programs, runs);
        return 0;
    }
    if (edges.empty())
        edges = {128, 256, 512};
    int glutArgc = 1;
    createContext(glutArgc, argv);
    fs::path dir = fs::temp_directory_path() / ("kestrane_volume_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::fprintf(report, "volume_load_bench: ratios are time / baseline; %s\n",
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    for (int edge : edges) {
        if (edge < 2 || edge > 65535) {
            std::fprintf(stderr, "volume_load_bench: skipping size %d\n", edge);
            continue;
        }
        benchmark(edge, dir, programs, runs);
    }
    fs::remove_all(dir);
    return 0;
}
