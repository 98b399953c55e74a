#include "app/store_refinement.h"

#include "app/program_load.h"
#include "app/status_poll.h"
#include "import/console.h"
#include "import/scan.h"
#include "import/zarr_input.h"
#include "import/zarr_volume.h"
#include "panel/control_actions.h"
#include "scene/scene.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct FinerRead {
    std::string path;
    size_t level = 0;
    size_t megabytes = 0;   // of the level's texels
    Clock::time_point started = Clock::now();
    std::string statusBefore;   // the coarse level's status line
    std::atomic<bool> done{false};
    // Set by the thread before done.
    StoreLevelRead read;
    std::string failure;
};

// The read under way; its thread holds it too, so that a read dropped for another file runs to
// its end on its own (it cannot be stopped inside a chunk) while the window goes on.
std::shared_ptr<FinerRead> current;
int generation = 0;   // of the current read, so that the timers of an earlier one stop

void readFiner(std::shared_ptr<FinerRead> held, ZarrStore store)
{
    FinerRead& finer = *held;
    try {
        finer.read = readStoreLevel(finer.path, store, finer.level);
    } catch (const ImportError& error) {
        finer.failure = error.what();
    } catch (const std::bad_alloc&) {
        finer.failure = "Not enough memory for level " + std::to_string(finer.level) + " of the store '" +
            finer.path + "'.";
    }
    finer.done = true;
}

std::string stillLoadingText(const FinerRead& finer)
{
    const long seconds = long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - finer.started).count());
    return finer.statusBefore + ", still loading level " + std::to_string(finer.level) + " (" +
        std::to_string(finer.megabytes) + " MB, " + std::to_string(seconds) + " s)";
}

// On the main loop: the finer level goes through the load sequence in place of the coarse one.
void finish(std::shared_ptr<FinerRead> finer)
{
    if (!finer->failure.empty()) {
        std::fprintf(stderr, "+ %s The coarser level stays.\n", finer->failure.c_str());
        std::fflush(stderr);
        showStatusLine(finer->statusBefore);
        return;
    }
    LoadSteps steps = programLoadSteps();
    steps.reader = [&finer](const std::string&, Volume& volume, std::string* error, const VolumeSizeCheck&,
                       SamplePassOutputs* outputs) {
        printLine("- Level " + std::to_string(finer->level) + " of the store read.");
        return prepareStoreVolume(std::move(finer->read), volume, error, outputs);
    };
    if (!defaultScene().loadVolume(finer->path, steps))
        showStatusLine(finer->statusBefore);
    redisplayAfterChange();
}

void poll(int ofGeneration)
{
    lookAtWork(current, ofGeneration, generation, poll, stillLoadingText, finish);
}

// The coarsest level's load, its console saying what follows.
LoadSteps coarseFirstSteps(size_t coarsest)
{
    LoadSteps steps = programLoadSteps();
    steps.reader = [coarsest](const std::string& path, Volume& volume, std::string* error,
                       const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs) {
        const auto chooseCoarsest = [coarsest](const ZarrStore& store) {
            const size_t finer = storeLevelToRead(store);
            printLine("- Level " + std::to_string(coarsest) + " of the store first; level " + std::to_string(finer) +
                " (" + sizeText(store.levels[finer].array.shape) + ") is read while the window draws.");
            return coarsest;
        };
        return readStoreVolumeFileAt(path, chooseCoarsest, volume, error, sizeCheck, outputs);
    };
    return steps;
}

bool loadStore(const std::string& path)
{
    ZarrStore store;
    size_t level = 0;
    try {
        store = openStoreForImport(path);
        level = finestFittingStoreLevel(store);
    } catch (const ImportError&) {
        return loadProgramVolume(path);   // the load says why, as for any refused store
    }
    const size_t coarsest = store.levels.size() - 1;
    if (level == coarsest || store.levels[level].array.voxelCount() <= storeAtOnceVoxels())
        return loadProgramVolume(path);
    if (!defaultScene().loadVolume(path, coarseFirstSteps(coarsest)))
        return false;
    current = std::make_shared<FinerRead>();
    current->path = path;
    current->level = level;
    current->megabytes = (store.levels[level].array.voxelCount() * sizeof(uint16_t)) >> 20;
    current->statusBefore = defaultScene().statusText;
    try {
        std::thread(readFiner, current, std::move(store)).detach();
    } catch (const std::system_error&) {
        std::fprintf(stderr, "+ No thread to read level %zu of '%s': the coarsest level stays.\n", level,
            path.c_str());
        current.reset();
        return true;
    }
    startLooking(*current, ++generation, poll, stillLoadingText);
    return true;
}

}   // namespace

size_t storeAtOnceVoxels()
{
    const char* text = std::getenv("KESTRANE_STORE_AT_ONCE");
    char* end = nullptr;
    const unsigned long long value = text != nullptr ? std::strtoull(text, &end, 10) : 0;
    if (text != nullptr && end != text && *end == '\0')
        return size_t(value);
    return size_t(1) << 24;
}

bool loadViewerVolume(const std::string& path)
{
    current.reset();   // the latest choice wins: a finer level still being read is dropped
    if (!looksLikeZarrStore(path))
        return loadProgramVolume(path);
    return loadStore(path);
}

bool storeRefinementRunning() { return current != nullptr; }
