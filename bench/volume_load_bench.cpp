// Times the volume load for generated volumes (default 128^3, 256^3 and 512^3, or the edge
// lengths given as arguments): the file read with normalisation, the gradients, both texture
// uploads and the whole loadDataSet (without panel and renderer hooks), each as a ratio to a
// plain baseline over the same file (one bulk read and one pass writing the floats), and the
// peak resident memory of loadDataSet per voxel. Needs a display; from the build directory:
//
//   ../scripts/with-display.sh bench/volume_load_bench [SIZE...]
#include "render/shader_program.h"
#include "tools/volume_shapes.h"
#include "volume/data_set.h"
#include "volume/gradients.h"
#include "volume/volume.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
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

double bestOf(int repeats, const std::function<void()>& prepare, const std::function<void()>& step)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        best = std::min(best, millisecondsOf(step));
    }
    return best;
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
    for (GLuint* name : {&intensityTexture, &gradientTexture}) {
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

void printRow(const char* step, double ms, double baseline)
{
    std::fprintf(report, "  %-28s %10.1f ms  %6.2fx\n", step, ms, ms / baseline);
}

void benchmark(int edge, const fs::path& dir)
{
    const std::string path = (dir / ("cube" + std::to_string(edge) + ".dat")).string();
    if (!writeShapeFile(path, VolumeShape::Ball, edge, edge, edge)) {
        std::fprintf(stderr, "volume_load_bench: cannot write %s\n", path.c_str());
        return;
    }
    const size_t voxels = size_t(edge) * edge * edge;
    const int repeats = edge <= 256 ? 5 : 2;
    GLint max3D = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3D);

    baselineRead(path);   // the file now sits in the page cache for every step alike
    auto nothing = [] {};
    double baseline = bestOf(repeats, nothing, [&] { baselineRead(path); });
    Volume volume;
    double read = bestOf(
        repeats, [&] { volume = Volume(); }, [&] { readVolumeFile(path, volume); });
    std::vector<float> out;
    double gradientTime = bestOf(
        repeats, [&] { std::vector<float>().swap(out); }, [&] { computeGradients(volume, out); });
    currentVolume = std::move(volume);
    gradients = std::move(out);
    double intensityUpload = bestOf(repeats, dropTextures, [] {
        uploadIntensityTexture();
        glFinish();
    });
    double gradientUpload = bestOf(repeats, dropTextures, [] {
        uploadGradientData();
        glFinish();
    });

    auto fresh = [] {
        dropTextures();
        currentVolume = Volume();
        std::vector<float>().swap(gradients);
    };
    double whole = bestOf(repeats, fresh, [&] {
        loadDataSet(path);
        glFinish();
    });
    fresh();
    malloc_trim(0);
    const long residentBefore = statusKilobytes("VmRSS:");
    const bool peakReset = resetPeakMemory();
    quietly([&] {
        loadDataSet(path);
        glFinish();
    });
    const long peak = statusKilobytes("VmHWM:");

    std::fprintf(report, "%d^3 (%zu voxels, best of %d)%s\n", edge, voxels, repeats,
        edge > max3D ? "  [larger than GL_MAX_3D_TEXTURE_SIZE: uploads fail]" : "");
    printRow("baseline (read + float pass)", baseline, baseline);
    printRow("read + normalise", read, baseline);
    printRow("gradients", gradientTime, baseline);
    printRow("intensity texture upload", intensityUpload, baseline);
    printRow("gradient texture upload", gradientUpload, baseline);
    printRow("whole loadDataSet", whole, baseline);
    if (peakReset)
        std::fprintf(report, "  %-28s %10.1f bytes/voxel  (process peak %ld MB)\n",
            "peak memory of loadDataSet", (peak - residentBefore) * 1024.0 / voxels, peak / 1024);
    else
        std::fprintf(
            report, "  %-28s process peak %ld MB (cannot reset the peak here)\n", "peak memory", peak / 1024);
    std::fflush(report);
    fresh();
    fs::remove(path);
}

}   // namespace

int main(int argc, char** argv)
{
    // Every large buffer comes straight from the system and goes back when freed, so each step
    // pays its own page faults and the resident size falls back between the steps.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    std::vector<int> edges;
    for (int i = 1; i < argc; ++i)
        edges.push_back(std::atoi(argv[i]));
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
        benchmark(edge, dir);
    }
    fs::remove_all(dir);
    return 0;
}
