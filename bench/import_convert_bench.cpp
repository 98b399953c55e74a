// Times kestrane-import's whole conversion of a generated int16 NIfTI scan (default 512^3)
// against a baseline measured in the same run: one read of the same file and one write of as
// many bytes as the converted volume. Both run alternately, each from a warm page cache into
// a new file; the report gives the median and the best of the runs and their ratio (the
// conversion should take at most twice the baseline). From the build directory:
//
//   bench/import_convert_bench [--size N] [--runs N]
#include "import/import_command.h"
#include "tools/scan_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

FILE* report = stdout;

// Runs f with standard output sent to /dev/null, so that the importer's lines stay off the report.
template <typename F> int quietly(F&& f)
{
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    int saved = dup(1);
    dup2(null, 1);
    close(null);
    int result = f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    return result;
}

double millisecondsOf(const std::function<void()>& step)
{
    auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A head-sized ball of soft tissue with a bright shell in air, with a little texture, so that
// the percentiles and the mapping see a CT-like spread of values. Cheap to make at 512^3.
ScanFile benchScan(int edge)
{
    ScanFile scan;
    scan.type = SampleType::Int16;
    scan.size = {edge, edge, edge, 1};
    scan.spacing = {0.5, 0.5, 0.5};
    scan.direction = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    scan.values.resize(size_t(edge) * edge * edge);
    const double centre = (edge - 1) / 2.0, radius = edge * 0.42;
    size_t n = 0;
    for (int k = 0; k < edge; ++k)
        for (int j = 0; j < edge; ++j)
            for (int i = 0; i < edge; ++i, ++n) {
                const double dx = i - centre, dy = j - centre, dz = k - centre;
                const double r = std::sqrt(dx * dx + dy * dy + dz * dz) / radius;
                const int texture = int((i * 7 + j * 13 + k * 29) % 41) - 20;
                scan.values[n] = r > 1.0 ? -1024 : (r > 0.92 ? 1200 + 10 * texture : 40 + texture);
            }
    return scan;
}

// The baseline: what any conversion must do at least, with plain stdio.
void readAndWrite(const std::string& input, const std::string& output, size_t outputBytes)
{
    const size_t inputBytes = size_t(fs::file_size(input));
    std::unique_ptr<char[]> buffer(new char[std::max(inputBytes, outputBytes)]);
    FILE* in = std::fopen(input.c_str(), "rb");
    if (in == nullptr || std::fread(buffer.get(), 1, inputBytes, in) != inputBytes) {
        std::fprintf(stderr, "import_convert_bench: cannot read %s\n", input.c_str());
        std::exit(1);
    }
    std::fclose(in);
    FILE* out = std::fopen(output.c_str(), "wb");
    if (out == nullptr || std::fwrite(buffer.get(), 1, outputBytes, out) != outputBytes ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "import_convert_bench: cannot write %s\n", output.c_str());
        std::exit(1);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

}   // namespace

int main(int argc, char** argv)
{
    int edge = 512, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            edge = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
    }
    if (edge < 2 || edge > 2048 || runs < 1 || argc % 2 == 0) {
        std::fprintf(stderr, "Usage: import_convert_bench [--size N] [--runs N]\n");
        return 1;
    }

    const fs::path dir = fs::temp_directory_path() / ("kestrane_import_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string input = (dir / "scan.nii").string();
    const std::string converted = (dir / "converted.dat").string();
    const std::string copied = (dir / "copied.dat").string();
    std::fprintf(report, "import_convert_bench: writing a %d^3 int16 NIfTI scan ...\n", edge);
    std::fflush(report);
    writeNiftiFile(input, benchScan(edge));
    const size_t voxels = size_t(edge) * edge * edge;
    const size_t outputBytes = 6 + 2 * voxels;
    const size_t inputBytes = size_t(fs::file_size(input));

    std::vector<double> baseline, conversion;
    readAndWrite(input, copied, outputBytes);   // warms the page cache for both
    for (int run = 0; run < runs; ++run) {
        fs::remove(copied);
        baseline.push_back(millisecondsOf([&] { readAndWrite(input, copied, outputBytes); }));
        fs::remove(converted);
        int status = 0;
        conversion.push_back(millisecondsOf([&] {
            status = quietly([&] { return runImportCommand({input, converted}); });
        }));
        if (status != 0 || fs::file_size(converted) != outputBytes) {
            std::fprintf(stderr, "import_convert_bench: the conversion failed\n");
            return 1;
        }
    }
    fs::remove_all(dir);

    const double base = median(baseline), convert = median(conversion);
    const double bestBase = *std::min_element(baseline.begin(), baseline.end());
    const double bestConvert = *std::min_element(conversion.begin(), conversion.end());
    std::fprintf(report, "%d^3 int16 NIfTI, %zu MB in, %zu MB out, %d runs each (median / best):\n", edge,
        inputBytes >> 20, outputBytes >> 20, runs);
    std::fprintf(
        report, "  %-40s %8.1f ms %8.1f ms\n", "baseline: read the file, write the bytes", base, bestBase);
    std::fprintf(
        report, "  %-40s %8.1f ms %8.1f ms\n", "kestrane-import (default window)", convert, bestConvert);
    const double ratio = convert / base;
    std::fprintf(report, "RESULT ratio %.2f (median conversion / median baseline; target at most 2): %s\n",
        ratio, ratio <= 2.0 ? "within" : "ABOVE");
    return 0;
}
