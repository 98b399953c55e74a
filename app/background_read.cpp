#include "app/background_read.h"

#include "app/program_load.h"
#include "app/status_poll.h"
#include "app/store_refinement.h"
#include "core/render_state.h"
#include "import/isolated_scan.h"
#include "import/scan_volume.h"
#include "panel/control_actions.h"
#include "scene/scene.h"
#include "scene/scene_rules.h"
#include "volume/load_progress.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct BackgroundRead {
    std::string path;
    Clock::time_point started = Clock::now();
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::thread thread;
    std::mutex mutex;
    std::string lastLine;   // the reader's latest line, under mutex
    // Set by the thread before done.
    IsolatedScan scan;
    std::string failure;
    bool cancelled = false;

    // Also at the program's end with a read still running: its child is stopped first.
    ~BackgroundRead()
    {
        cancel = true;
        if (thread.joinable())
            thread.join();
    }
};

std::unique_ptr<BackgroundRead> current;
int generation = 0;   // of the current read, so that the timers of an earlier one stop
std::string statusBefore;   // the status line to return to when a read changes nothing

void readInBackground(BackgroundRead& read, const ConversionRequest& request)
{
    try {
        read.scan = readScanIsolated(
            read.path, request, ConvertedSizeCheck(),
            [&read](const std::string& line) {
                std::lock_guard<std::mutex> lock(read.mutex);
                read.lastLine = line;
            },
            [&read] { return read.cancel.load(); });
    } catch (const ReadCancelled&) {
        read.cancelled = true;
    } catch (const ImportError& error) {
        read.failure = error.what();
    } catch (const std::bad_alloc&) {
        read.failure = "Not enough memory for the scan '" + read.path + "'.";
    }
    read.done = true;
}

std::string progressText(BackgroundRead& read)
{
    const long seconds = long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - read.started).count());
    std::string line;
    {
        std::lock_guard<std::mutex> lock(read.mutex);
        line = read.lastLine;
    }
    return "Reading '" + read.path + "' (" + std::to_string(seconds) + " s)" + (line.empty() ? "" : ": " + line) +
        " ... Esc cancels";
}

// The read's end, on the main loop: the scan goes through the rest of the load sequence.
void finish(std::unique_ptr<BackgroundRead> read)
{
    read->thread.join();   // done already: its last steps only
    if (read->cancelled) {
        std::printf("- Reading '%s' cancelled: the volume on screen stays.\n", read->path.c_str());
        std::fflush(stdout);
        showStatusLine(statusBefore);
        return;
    }
    LoadSteps steps = programLoadSteps();
    if (!read->failure.empty()) {
        std::string error;
        reportReadFailure(read->failure, &error);
        showStatusLine(statusBefore);
        steps.reportFailure(error);
        return;
    }
    reportLoadProgress("Reading '" + read->path + "'", -1, true);
    steps.reader = [&read](const std::string& path, Volume& volume, std::string* error, const VolumeSizeCheck& sizeCheck,
                       SamplePassOutputs* outputs) { return readScanVolume(path, read->scan, volume, error, sizeCheck, outputs); };
    defaultScene().loadVolume(read->path, steps);
    redisplayAfterChange();
}

void poll(int ofGeneration)
{
    lookAtWork(current, ofGeneration, generation, poll, progressText, finish);
}

bool isScanPath(const std::string& path)
{
    const FileKind kind = fileKindOf(path);
    std::error_code error;
    return kind == FileKind::Scan || (kind != FileKind::Volume && std::filesystem::is_directory(path, error));
}

}   // namespace

bool loadWhileDrawing(const std::string& path)
{
    if (!current)
        statusBefore = defaultScene().statusText;
    current.reset();   // the latest choice wins: a read still running is cancelled
    if (!isScanPath(path))
        return loadViewerVolume(path);
    current = std::make_unique<BackgroundRead>();
    current->path = path;
    ConversionRequest request;
    request.choice = viewerScanChoice;   // as the foreground reader has it
    try {
        current->thread = std::thread(readInBackground, std::ref(*current), request);
    } catch (const std::system_error&) {
        current.reset();   // no thread to be had: read it while the window waits, as at start-up
        return loadViewerVolume(path);
    }
    startLooking(*current, ++generation, poll, progressText);
    return false;
}

bool cancelBackgroundRead()
{
    if (!current)
        return false;
    current->cancel = true;
    return true;
}

bool backgroundReadRunning() { return current != nullptr; }
