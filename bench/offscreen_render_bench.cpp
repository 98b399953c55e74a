// kestrane-render's frame time: a generated head (256^3) drawn offscreen with compositing at
// the fixed step 0.005 at 800 x 700, 1920 x 1080 and 7680 x 4320 (that one more than the
// surface holds, so in tiles), each the median of --frames pictures with the camera turned 3
// degrees between them, read back included; beside them the viewer's own picture at 800 x 700
// (bench/render_frame_bench on the same file, in its window) in the same run. Both are still
// pictures: the first frame and the still frames that converge its average, as the viewer's
// screenshot saves it. Each size gives its ratio to the viewer's picture and that ratio per
// pixel count (goal: at most 1.2):
//
//   RESULT size=<WxH> tiles=<n> ms=<median> ratio=<to the viewer> per_pixel=<ratio / pixel ratio>
//
//   cd build && ../scripts/with-display.sh bench/offscreen_render_bench [--frames N]
#include "offscreen/headless_context.h"
#include "offscreen/offscreen_scene.h"
#include "tools/volume_shapes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const PixelSize viewerSize = {800, 700};

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The viewer's converged still picture from render_frame_bench's CONVERGED line (its frames
// from a change on, together), 0 when it gave none.
double viewerPictureMs(const std::string& volume, int frames)
{
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "render_frame_bench";
    const std::string command = program.string() + " --file '" + volume + "' --methods compositing --step 0.005" +
        " --frames " + std::to_string(frames) + " 2>/dev/null | grep '^CONVERGED method=compositing '";
    std::FILE* pipe = popen(command.c_str(), "r");
    double ms = 0.0;
    if (pipe) {
        char line[512] = "";
        const char* found = std::fgets(line, sizeof line, pipe) ? std::strstr(line, " ms=") : nullptr;
        if (found)
            std::sscanf(found, " ms=%lf", &ms);
        pclose(pipe);
    }
    return ms;
}

double offscreenFrameMs(HeadlessContext& context, PixelSize size, int frames, size_t& tiles)
{
    const std::vector<Band> bands =
        planBands(size.width, size.height, tileForSurface(context.largestImage()), tileForSurface(context.largestSurface()));
    tiles = tileCount(bands);
    std::string error;
    if (!context.useSurface(surfaceForTile(largestTileOf(bands)), error))
        return 0.0;
    std::vector<double> times;
    for (int frame = 0; frame < frames; ++frame) {
        turnCamera(3.0 * frame);
        const auto start = std::chrono::steady_clock::now();
        drawPicture(size.width, size.height, bands, nullptr);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return medianOf(times);
}

}   // namespace

int main(int argc, char** argv)
{
    int frames = 10;
    if (argc == 3 && std::string(argv[1]) == "--frames")
        frames = std::max(1, std::atoi(argv[2]));
    const fs::path volume = fs::temp_directory_path() / "offscreen_render_bench_head256.dat";
    if (!writeShapeFile(volume.string(), VolumeShape::Demo, 256, 256, 256)) {
        std::fprintf(stderr, "offscreen_render_bench: cannot write %s\n", volume.c_str());
        return 1;
    }
    const double viewerMs = viewerPictureMs(volume.string(), frames);
    HeadlessContext context;
    RenderRequest request;
    request.volume = volume.string();
    request.stepSize = 0.005f;
    std::string error;
    if (!context.open(error) || !context.useSurface({64, 64}, error) || !loadShaders(error) ||
        !prepareScene(request, error)) {
        std::fprintf(stderr, "offscreen_render_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("viewer still picture at 800 x 700: %.2f ms\n", viewerMs);
    for (PixelSize size : {viewerSize, PixelSize{1920, 1080}, PixelSize{7680, 4320}}) {
        size_t tiles = 0;
        const double ms = offscreenFrameMs(context, size, frames, tiles);
        const double ratio = viewerMs > 0 ? ms / viewerMs : 0.0;
        const double pixels = double(size.width) * size.height / (double(viewerSize.width) * viewerSize.height);
        std::printf("RESULT size=%dx%d tiles=%zu ms=%.2f ratio=%.2f per_pixel=%.2f\n", size.width, size.height, tiles,
            ms, ratio, ratio / pixels);
    }
    fs::remove(volume);
    return 0;
}
