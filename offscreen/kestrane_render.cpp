// kestrane-render: the viewer's pictures without a window or an X server (see README.md,
// "Pictures without a window"). Reads the command line, makes a headless context, prepares
// the viewer's scene and writes each picture under a temporary name that it renames when
// complete, so that a failure never leaves a partial PNG behind.
#include "scene/png_file.h"
#include "core/console.h"
#include "isolation/child_process.h"
#include "offscreen/headless_context.h"
#ifdef KESTRANE_DISTRIBUTED
#include "offscreen/distributed_render.h"
#endif
#include "offscreen/offscreen_scene.h"
#include "offscreen/render_request.h"
#include "offscreen/tile_plan.h"
#include "volume/available_memory.h"

#include <IL/il.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tests force small tiles with it; otherwise tiles are as large as the driver allows.
const char* const tileSizeVariable = "KESTRANE_RENDER_TILE";

// Returns 1, the process's failure status, so that callers can report and leave in one statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "kestrane-render: %s\n", message.c_str());
    std::fflush(stderr);
    return 1;
}

// The picture being written, removed if the process is stopped meanwhile.
char partialFile[4096] = "";

// Runs inside a signal handler, hence only unlink and _exit, which POSIX allows there, and a plain
// character array rather than a string. The status follows the shell's convention: SIGINT, signal
// 2, exits with 130.
void removePartialFileAndExit(int signal)
{
    if (partialFile[0] != '\0')
        unlink(partialFile);
    _exit(128 + signal);
}

void removePartialFileOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, removePartialFileAndExit);
}

// The first number of a file ("max" and missing files give nothing).
bool readNumber(const char* path, std::uint64_t& number)
{
    std::ifstream in(path);
    return static_cast<bool>(in >> number);
}

// What the process may still take: the system's available memory (no limit where it does not
// say), and less where a control group or an address-space limit leaves less.
std::uint64_t roomForPicture()
{
    const size_t system = availableMemoryBytes();
    std::uint64_t available = system != 0 ? system : UINT64_MAX;
    std::uint64_t limit = 0, used = 0;
    // Both files must yield a number, otherwise the group sets no limit here. Usage may exceed the
    // limit, and the unsigned difference would then wrap to a huge value, so that case counts as
    // 0.
    if (readNumber("/sys/fs/cgroup/memory.max", limit) && readNumber("/sys/fs/cgroup/memory.current", used))
        available = std::min(available, limit > used ? limit - used : 0);
    rlimit addressSpace{};
    // Mapped bytes are capped at the limit before subtracting, for the same reason: 5 GiB mapped
    // under a 4 GiB limit leaves 0, not a wrapped number.
    if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY)
        available = std::min<std::uint64_t>(available, addressSpace.rlim_cur - std::min<std::uint64_t>(addressSpace.rlim_cur, mappedBytesNow()));
    return available;
}

// Rounds up, so 1 byte reads as 1 MiB and 1048577 bytes as 2 MiB.
std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

std::string sizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

bool fitsInMemory(const RenderRequest& r, const std::vector<Band>& bands, std::string& error)
{
    // Tested before memory, since more memory would not help a picture over the format's limit.
    if (pictureBytes(r.width, r.height) > largestPictureBytes) {
        error = "a " + sizeText(r.width, r.height) + " picture is beyond the 4 GiB of pixels a PNG file here can hold";
        return false;
    }
    // Needs a plan with at least one band, as front() of an empty vector is undefined.
    const PixelSize band = {bands.front().area.width, bands.front().area.height};   // the first is the largest
    // Two sizes count: the surface that the largest tile is drawn into, and the entry and exit
    // images, which span a whole band. Both include the panel's width that surfaceForTile adds.
    const std::uint64_t needed =
        pictureMemoryBytes(r.width, r.height, surfaceForTile(largestTileOf(bands)), surfaceForTile(band));
    const std::uint64_t available = roomForPicture();
    if (needed > available) {
        error = "a " + sizeText(r.width, r.height) + " picture needs " + megabytes(needed) + " of memory, only " +
            megabytes(available) + " are available";
        return false;
    }
    return true;
}

// The largest tile the surface allows, or smaller when the environment asks for it.
PixelSize tileLimit(const HeadlessContext& context)
{
    PixelSize largest = tileForSurface(context.largestSurface());
    const char* forced = std::getenv(tileSizeVariable);
    const int edge = forced ? std::atoi(forced) : 0;
    // The variable can only shrink a tile: with a limit of 4000 x 4096, 256 gives 256 x 256 and
    // 5000 changes nothing. Text that is no number reads as 0 and is ignored, like a negative
    // value.
    if (edge > 0) {
        largest.width = std::min(largest.width, edge);
        largest.height = std::min(largest.height, edge);
    }
    return largest;
}

bool initializeDevIL(std::string& error)
{
    ilInit();
    if (ilGetError() != IL_NO_ERROR) {
        error = "DevIL could not be initialised";
        return false;
    }
    // Pictures go to DevIL bottom row first, as glReadPixels returns them.
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    return true;
}

bool outputFolderExists(const std::string& output, std::string& error)
{
    std::error_code ignored;
    // Made absolute first because a bare 'a.png' has an empty parent path; this way it resolves to
    // the working directory. Errors are not thrown but end in the refusal below.
    const fs::path folder = fs::absolute(output, ignored).parent_path();
    if (fs::is_directory(folder, ignored))
        return true;
    error = "the folder of '" + output + "' does not exist";
    return false;
}

// The partial file lies beside the target, so the rename stays within one folder and replaces an
// existing picture in one step. The process id keeps two runs writing the same name from sharing a
// partial file.
bool writePicture(const std::string& name, int width, int height, std::vector<unsigned char>& pixels, std::string& error)
{
    const std::string partial = name + ".partial-" + std::to_string(getpid());
    // Recorded before the file is created, so that a signal during the write finds the name to
    // remove.
    std::snprintf(partialFile, sizeof partialFile, "%s", partial.c_str());
    std::string failure = writeNewPng(partial, width, height, pixels);
    // Renamed only after a complete write; errno is read at once, before another call can change
    // it.
    if (failure.empty() && std::rename(partial.c_str(), name.c_str()) != 0)
        failure = std::strerror(errno);
    if (!failure.empty())
        std::remove(partial.c_str());
    // The file is now renamed or removed, so a later signal has nothing to delete.
    partialFile[0] = '\0';
    if (!failure.empty())
        error = "cannot write '" + name + "': " + failure;
    return failure.empty();
}

// The carriage return rewrites one console line, and without a newline the output needs the flush
// to appear. A picture of a single tile reports nothing.
void reportTile(size_t tile, size_t count)
{
    if (count < 2)
        return;
    std::printf("\r- Tile %zu of %zu ...", tile + 1, count);
    std::fflush(stdout);
}

bool renderFrame(const RenderRequest& r, const std::vector<Band>& bands, const std::string& name, std::string& error)
{
    const size_t tiles = tileCount(bands);
    printLine("- Rendering '" + name + "' (" + sizeText(r.width, r.height) + ", " + std::to_string(tiles) +
        (tiles == 1 ? " tile" : " tiles") + ") ...");
    // The four-view drawing takes no bands; render() has already refused a plan of several tiles
    // for it.
    std::vector<unsigned char> pixels = r.fourViews
        ? drawFourViewPicture(r.width, r.height)
        : drawPicture(r.width, r.height, bands, [tiles](size_t tile) { reportTile(tile, tiles); });
    // Ends the progress line that reportTile left open.
    if (tiles > 1)
        printLine("");
    if (!writePicture(name, r.width, r.height, pixels, error))
        return false;
    printLine("- Wrote '" + name + "'.");
    return true;
}

bool renderFrames(const RenderRequest& r, const std::vector<Band>& bands, std::string& error)
{
    if (r.turntableFrames == 0)
        return renderFrame(r, bands, r.output, error);
    for (int frame = 0; frame < r.turntableFrames; ++frame) {
        // Each angle is measured from the start rotation, so rounding does not add up over the
        // frames. Four frames give 0, 90, 180 and 270 degrees; 360 is left out because it would
        // repeat the first.
        turnCamera(360.0 * frame / r.turntableFrames);
        printLine("- Frame " + std::to_string(frame + 1) + " of " + std::to_string(r.turntableFrames));
        if (!renderFrame(r, bands, turntableFrameName(r.output, frame), error))
            return false;
    }
    return true;
}

int render(const RenderRequest& request)
{
    std::string error;
    // Checked first, so that a mistyped folder is refused before any drawing work is done.
    if (!outputFolderExists(request.output, error))
        return fail(error);
    // A local object, so each return below also closes the context, after the drawing that needs
    // it.
    HeadlessContext context;
    if (!context.open(error))
        return fail(error);
    // Bands are bounded by the entry and exit images and tiles by the surface too, so the context
    // must be open before planning.
    const std::vector<Band> bands =
        planBands(request.width, request.height, tileForSurface(context.largestImage()), tileLimit(context));
    if (request.fourViews && tileCount(bands) > 1)
        return fail("--layout four draws the picture in one piece: at most " +
            sizeText(bands.front().tiles.front().width, bands.front().tiles.front().height) + " here");
    // The order matters and the first failure stops the chain with its reason in error: memory is
    // checked before the surface is made, the shaders need the current context, and the scene
    // needs the shader program.
    if (!fitsInMemory(request, bands, error) || !context.useSurface(surfaceForTile(largestTileOf(bands)), error) || !initializeDevIL(error) ||
        !loadShaders(error) || !prepareScene(request, error) || !renderFrames(request, bands, error))
        return fail(error);
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    const ParsedRequest parsed = parseRenderRequest(std::vector<std::string>(argv + 1, argv + argc));
    // Help comes before the error test, so asking for it succeeds even if the rest of the command
    // line was refused.
    if (parsed.request.helpWanted) {
        std::fputs(renderUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        fail(parsed.error);
        std::fputs(renderUsage, stderr);
        return 1;
    }
    // Installed before the branch below, so that distributed runs, which are handed the same
    // writePicture, clean up as well.
    removePartialFileOnSignals();
#ifdef KESTRANE_DISTRIBUTED
    if (parsed.request.distributed)
        return renderDistributed(argc, argv, parsed.request,
            PictureSteps{render, outputFolderExists, initializeDevIL, tileLimit,
                static_cast<bool (*)(const RenderRequest&, const std::vector<Band>&, std::string&)>(fitsInMemory),
                writePicture});
#endif
    return render(parsed.request);
}
