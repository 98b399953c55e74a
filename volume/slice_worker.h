// Runs per-slice work of the volume passes on the machine's cores while the calling thread takes
// the finished slices strictly in order (to report or upload them), so the console and the
// driver see exactly what one thread would show them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Hands out work(z) for z = 0, 1, ... (in that order, so memory is walked front to back) to
// helper threads that start at once, while the calling thread goes on with other things; drain()
// then passes every slice to take(z) in order on the calling thread. With a window, at most that
// many slices are in work or finished and not yet taken, so work(z) may fill buffer slot
// z % window: the slot's previous slice has been taken by then.
class SlicePipeline {
public:
    // voxelCount decides how many threads are worth starting (none for small volumes).
    SlicePipeline(int sliceCount, size_t voxelCount, std::function<void(int)> work, int window = 0);
    ~SlicePipeline();   // stops handing out slices and joins the helpers
    SlicePipeline(const SlicePipeline&) = delete;
    SlicePipeline& operator=(const SlicePipeline&) = delete;

    // Calls take(z) for every slice in order, each after its work; the calling thread works on
    // slices itself while the next one in order is not finished.
    void drain(const std::function<void(int)>& take);

    // Threads (the calling one included) that a pass over that many voxels uses.
    static unsigned threadCount(int sliceCount, size_t voxelCount);

private:
    bool claim(int& z);   // the next slice to work on, if the window lets one start
    bool mayStart() const;
    void finish(int z);
    void helperLoop();
    template <typename Ready> void sleepUntil(Ready ready);
    void wakeSleepers();

    // The hand-out and the hand-over are atomics: under a loaded machine a lock holder that is
    // preempted would stall every thread, the one that feeds the driver first.
    const int sliceCount;
    const int window;
    const std::function<void(int)> work;
    std::unique_ptr<std::atomic<bool>[]> finished;
    std::atomic<int> next{0};    // the next slice to hand out
    std::atomic<int> taken{0};   // slices passed to take()
    std::atomic<bool> stopping{false};
    // Threads with nothing to do sleep here; they are woken only when some are asleep.
    std::atomic<int> sleepers{0};
    std::mutex sleepLock;
    std::condition_variable woken;
    std::vector<std::thread> helpers;
};

// Calls work(z) once for every z in [0, sliceCount) and report(z) for z = 0, 1, ... in that
// order, each report after its slice's work. Reports run on the calling thread only.
void forEachSlice(int sliceCount, size_t voxelCount, const std::function<void(int)>& work,
    const std::function<void(int)>& report);

// The progress percentage after slice z of sliceCount: 100 when there is only one slice.
int slicePercent(int z, int sliceCount);
