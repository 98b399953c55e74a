// Times kestrane-import's conversion of a ".dat" volume into an OME-Zarr store (default: the
// noisy head at 1024^3, 2 GB) against a plain read of the same file, alternately in the same
// run, both from a warm page cache; the store is written anew each time. The conversion runs in
// a child process, so that its peak resident memory is its own (a streaming conversion keeps a
// slab of 64 slices a level, whatever the volume's depth). The report gives the median and the
// best of the runs, their ratio (the conversion should take at most 3 times the read), the
// store's size and the peak memory. From the build directory:
//
//   bench/store_convert_bench [--size N] [--runs N] [--folder DIR]
#include "import/import_command.h"
#include "tools/noisy_head.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double millisecondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The baseline: every byte of the file read once into memory, 64 MB at a time.
void plainRead(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    const size_t bytes = size_t(fs::file_size(path));
    std::unique_ptr<char[]> buffer(new char[bytes]);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = read(fd, buffer.get() + done, std::min<size_t>(bytes - done, 64 << 20));
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
    if (done != bytes) {
        std::fprintf(stderr, "store_convert_bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
}

struct ChildRun {
    int status = -1;
    long peakKilobytes = 0;
};

// kestrane-import INPUT OUTPUT in a child, its console sent to /dev/null.
ChildRun convertInChild(const std::string& input, const std::string& output)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        _exit(runImportCommand({input, output}));
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

size_t folderBytes(const fs::path& folder)
{
    size_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            bytes += size_t(entry.file_size());
    return bytes;
}

}   // namespace

int main(int argc, char** argv)
{
    int edge = 1024, runs = 3;
    fs::path base = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            edge = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--folder") == 0)
            base = argv[i + 1];
    }
    if (edge < 2 || edge > 4096 || runs < 1 || argc % 2 == 0) {
        std::fprintf(stderr, "Usage: store_convert_bench [--size N] [--runs N] [--folder DIR]\n");
        return 1;
    }
    const fs::path dir = base / ("kestrane_store_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string input = (dir / "head.dat").string(), store = (dir / "head.zarr").string();
    std::printf("store_convert_bench: writing the noisy head at %d^3 ...\n", edge);
    std::fflush(stdout);
    if (!writeNoisyHead(input, edge, edge, edge)) {
        std::fprintf(stderr, "store_convert_bench: cannot write %s\n", input.c_str());
        return 1;
    }
    std::vector<double> reads, conversions;
    long peak = 0;
    plainRead(input);   // warms the page cache for both
    for (int run = 0; run < runs; ++run) {
        reads.push_back(millisecondsOf([&] { plainRead(input); }));
        ChildRun child;
        conversions.push_back(millisecondsOf([&] { child = convertInChild(input, store); }));
        if (child.status != 0) {
            std::fprintf(stderr, "store_convert_bench: the conversion failed\n");
            return 1;
        }
        peak = std::max(peak, child.peakKilobytes);
    }
    const size_t inputBytes = size_t(fs::file_size(input)), storeBytes = folderBytes(store);
    fs::remove_all(dir);

    const double read = median(reads), convert = median(conversions);
    std::printf("%d^3 .dat, %zu MB; store %zu MB; %d runs each (median / best):\n", edge, inputBytes >> 20,
        storeBytes >> 20, runs);
    std::printf("  %-44s %9.1f ms %9.1f ms\n", "baseline: a plain read of the file", read,
        *std::min_element(reads.begin(), reads.end()));
    std::printf("  %-44s %9.1f ms %9.1f ms\n", "kestrane-import INPUT.dat OUTPUT.zarr", convert,
        *std::min_element(conversions.begin(), conversions.end()));
    std::printf("  peak resident memory of the conversion: %ld MB\n", peak >> 10);
    const double ratio = convert / read;
    std::printf("RESULT ratio %.2f (median conversion / median read; target at most 3): %s\n", ratio,
        ratio <= 3.0 ? "within" : "ABOVE");
    return 0;
}
