#include "volume/slice_worker.h"

#include <sched.h>

#include <algorithm>

// Below this size a thread costs more than it saves.
static constexpr size_t voxelsPerThread = size_t(1) << 18;
// The passes are bound by memory bandwidth well before this.
static constexpr unsigned maxThreads = 16;

// The cores this process may run on (taskset and cgroups narrow them), not the machine's.
static unsigned usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned SlicePipeline::threadCount(int sliceCount, size_t voxelCount)
{
    size_t useful = std::max<size_t>(1, voxelCount / voxelsPerThread);
    size_t count = std::min<size_t>({usableCores(), maxThreads, useful, size_t(std::max(1, sliceCount))});
    return static_cast<unsigned>(count);
}

SlicePipeline::SlicePipeline(int sliceCount, size_t voxelCount, std::function<void(int)> work, int window)
    : sliceCount(std::max(0, sliceCount))
    , window(std::max(0, window))
    , work(std::move(work))
    , finished(new std::atomic<bool>[size_t(std::max(1, this->sliceCount))])
{
    for (int z = 0; z < this->sliceCount; ++z)
        finished[size_t(z)].store(false, std::memory_order_relaxed);
    const unsigned threads = threadCount(sliceCount, voxelCount);
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(&SlicePipeline::helperLoop, this);
        } catch (...) {
            break;   // fewer threads only make it slower
        }
    }
}

SlicePipeline::~SlicePipeline()
{
    stopping = true;
    {
        std::lock_guard<std::mutex> guard(sleepLock);
        woken.notify_all();
    }
    for (std::thread& helper : helpers)
        helper.join();
}

bool SlicePipeline::mayStart() const
{
    const int z = next.load();
    return z < sliceCount && (window == 0 || z < taken.load() + window);
}

bool SlicePipeline::claim(int& z)
{
    z = next.load();
    for (;;) {
        if (z >= sliceCount || (window != 0 && z >= taken.load() + window))
            return false;
        if (next.compare_exchange_weak(z, z + 1))
            return true;
    }
}

template <typename Ready> void SlicePipeline::sleepUntil(Ready ready)
{
    // Counted before the last look at the state: whoever changes it after that look sees the
    // sleeper and takes the lock to wake it, so no wake-up is lost.
    std::unique_lock<std::mutex> guard(sleepLock);
    sleepers.fetch_add(1);
    woken.wait(guard, ready);
    sleepers.fetch_sub(1);
}

void SlicePipeline::wakeSleepers()
{
    if (sleepers.load() == 0)
        return;
    std::lock_guard<std::mutex> guard(sleepLock);
    woken.notify_all();
}

void SlicePipeline::finish(int z)
{
    finished[size_t(z)].store(true);
    if (z == taken.load())
        wakeSleepers();   // drain() may be waiting for it
}

void SlicePipeline::helperLoop()
{
    for (;;) {
        int z = 0;
        if (claim(z)) {
            work(z);
            finish(z);
            continue;
        }
        if (stopping || next.load() >= sliceCount)
            return;
        sleepUntil([this] { return stopping || next.load() >= sliceCount || mayStart(); });
    }
}

void SlicePipeline::drain(const std::function<void(int)>& take)
{
    // Helpers waiting for room in the window are woken a few slices at a time, not at each one.
    const int wakeEvery = std::max(1, window / 4);
    int takenSinceWake = 0;
    for (int z = taken.load(); z < sliceCount; z = taken.load()) {
        if (finished[size_t(z)].load()) {
            take(z);
            taken.store(z + 1);
            if (window != 0 && ++takenSinceWake >= wakeEvery) {
                takenSinceWake = 0;
                wakeSleepers();
            }
            continue;
        }
        int own = 0;
        if (claim(own)) {
            work(own);
            finished[size_t(own)].store(true);
            continue;
        }
        takenSinceWake = 0;
        wakeSleepers();
        sleepUntil([this, z] { return finished[size_t(z)].load(); });
    }
}

void forEachSlice(int sliceCount, size_t voxelCount, const std::function<void(int)>& work,
    const std::function<void(int)>& report)
{
    SlicePipeline pipeline(sliceCount, voxelCount, work);
    pipeline.drain(report);
}

int slicePercent(int z, int sliceCount)
{
    if (sliceCount <= 1)
        return 100;
    return static_cast<int>((100LL * z) / (sliceCount - 1));
}
