// Times the slice view's reads of a store at full resolution: the store is loaded as the viewer
// loads it (the finest level that fits the budgets, read whole), then the two slices around the
// middle of each direction are read from level 0 as the slice view asks for them (only the
// chunks they cross), --runs times each (default 3), the median and the slowest reported, with
// the peak resident memory of the whole run against the host memory (-hostmemory, else the
// memory available now). One line per step:
//
//   RESULT step=<load|slice_x|slice_y|slice_z> ms=<median> slowest_ms=<t> peak_mb=<m> host_mb=<b>
//
// From the build directory (scripts/large-store.sh makes the 64 GiB store and runs this):
//
//   bench/store_slice_bench STORE [--hostmemory MB] [--runs N]
#include "import/zarr_volume.h"
#include "volume/available_memory.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

double millisecondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void report(const char* step, std::vector<double> times, size_t hostBytes)
{
    std::sort(times.begin(), times.end());
    std::printf("RESULT step=%s ms=%.1f slowest_ms=%.1f peak_mb=%.0f host_mb=%zu\n", step,
        times[times.size() / 2], times.back(), peakMegabytes(), hostBytes >> 20);
    std::fflush(stdout);
}

}   // namespace

int main(int argc, char** argv)
{
    std::string store;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        std::string error;
        if (word == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (word == "--hostmemory" && i + 1 < argc) {
            if (!parseMegabytes("--hostmemory", "the host memory", argv[++i], hostMemoryOption, error)) {
                std::fprintf(stderr, "store_slice_bench: %s\n", error.c_str());
                return 2;
            }
        } else
            store = word;
    }
    if (store.empty()) {
        std::fprintf(stderr, "usage: store_slice_bench STORE [--hostmemory MB] [--runs N]\n");
        return 2;
    }
    const size_t hostBytes = hostMemoryOption != 0 ? hostMemoryOption : availableMemoryBytes();
    Volume volume;
    SamplePassOutputs outputs;
    std::string error;
    const double load = millisecondsOf([&] {
        if (!readStoreVolumeFile(store, volume, &error, VolumeSizeCheck(), &outputs)) {
            std::fprintf(stderr, "store_slice_bench: %s\n", error.c_str());
            std::exit(1);
        }
    });
    report("load", {load}, hostBytes);
    const FinerVolume& finer = outputs.finer;
    if (!finer.twoSlices) {
        std::fprintf(stderr, "store_slice_bench: the slice view reads the level in memory, not level 0\n");
        return 1;
    }
    const char* steps[3] = {"slice_x", "slice_y", "slice_z"};
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
            times.push_back(millisecondsOf([&] { finer.twoSlices(axis, finer.size[axis] / 2 - 1 + run % 2); }));
        report(steps[axis], times, hostBytes);
    }
    return 0;
}
