#include "volume/slice_worker.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Below this size a thread costs more than it saves.
static constexpr size_t voxelsPerThread = size_t(1) << 18;
static constexpr unsigned maxThreads = 8;

static unsigned threadCountFor(int sliceCount, size_t voxelCount)
{
    unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    size_t useful = std::max<size_t>(1, voxelCount / voxelsPerThread);
    size_t count = std::min<size_t>({hardware, maxThreads, useful, size_t(std::max(1, sliceCount))});
    return static_cast<unsigned>(count);
}

void forEachSlice(int sliceCount, size_t voxelCount, const std::function<void(int)>& work,
    const std::function<void(int)>& report)
{
    // Slices are handed out in increasing order, so memory is still walked front to back.
    std::atomic<int> next{0};
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[std::max(1, sliceCount)]);
    for (int z = 0; z < sliceCount; ++z)
        done[z].store(false);
    int reported = 0;
    auto reportFinished = [&] {
        while (reported < sliceCount && done[reported].load(std::memory_order_acquire))
            report(reported++);
    };
    auto run = [&](bool reporting) {
        for (int z = next++; z < sliceCount; z = next++) {
            work(z);
            done[z].store(true, std::memory_order_release);
            if (reporting)
                reportFinished();
        }
    };

    std::vector<std::thread> helpers;
    unsigned threads = threadCountFor(sliceCount, voxelCount);
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(run, false);
        } catch (...) {
            break;   // fewer threads only make it slower
        }
    }
    run(true);
    for (std::thread& helper : helpers)
        helper.join();
    reportFinished();
}

int slicePercent(int z, int sliceCount)
{
    if (sliceCount <= 1)
        return 100;
    return static_cast<int>((100LL * z) / (sliceCount - 1));
}
