// Runs kestrane-render for tests as a user would, with no display: DISPLAY and WAYLAND_DISPLAY
// removed from its environment, in a given working directory, its console captured; and the
// picture comparisons the tests make of its files.
#pragma once

#include "tests/support/app_driver.h"
#include "tests/support/options_documents.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace render_test {

struct RenderResult {
    int status = -1;   // 128 + signal when killed by one
    std::string output;
    std::string errors;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// The program's console goes to files beside workDir, so that the folder holds only what the
// program writes there.
// addressSpace, when not 0, limits the program's address space (RLIMIT_AS) to that many bytes.
// launcher, when given, runs the program (mpirun and its options, say).
inline RenderResult runRender(const std::vector<std::string>& arguments, const std::string& workDir,
    const Environment& environment = {}, rlim_t addressSpace = 0, const std::vector<std::string>& launcher = {})
{
    const std::string log = workDir + ".render-log";
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        const rlimit limit{addressSpace, addressSpace};
        if (addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(126);
        const int out = open((log + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((log + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(workDir.c_str()) != 0)
            _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<std::string> words = launcher;
        words.push_back(KESTRANE_RENDER_EXECUTABLE);
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    RenderResult result;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = readFile(log + ".out");
    result.errors = readFile(log + ".err");
    return result;
}

// An options file of a view that tells a lot: turned, moved, zoomed out, lit from the side, cut
// through the head, with a transfer function that shows skin, bone and what lies between.
inline std::string telltaleView()
{
    using namespace options_test;
    return document({goodLightAndCamera(), clipping({value("y_inverse", "0.3")}),
        group("transferfunction",
            {point("0", "0", "0", "0", "0", "0"), point("1.2", "0.05", "0.9", "0.5", "0.4", "0.05"),
                point("2.4", "0.4", "1", "0.9", "0.8", "0.4"), point("4", "0.9", "1", "1", "1", "0.9")})});
}

// The largest difference of a colour channel between two pictures of one size, from row
// firstRow (counted from the top) down; 256 when the sizes differ.
inline int largestDifference(const Image& a, const Image& b, int firstRow = 0)
{
    if (a.width != b.width || a.height != b.height || a.empty())
        return 256;
    int largest = 0;
    for (int y = firstRow; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c])));
    return largest;
}

// Draws the telltale view (as "view.xml" in folder) from input a and from input b, 160 x 120 with
// the setting's arguments, and returns the largest difference of the two pictures (256 when
// either run fails, its errors added to the test's output).
inline int largestDifferenceOfInputs(
    const std::string& folder, const std::string& a, const std::string& b, const std::vector<std::string>& setting)
{
    for (const std::string& input : {a, b}) {
        std::vector<std::string> arguments = {input, input + ".png", "--options", "view.xml", "--size", "160x120"};
        arguments.insert(arguments.end(), setting.begin(), setting.end());
        const RenderResult run = runRender(arguments, folder);
        if (run.status != 0) {
            ADD_FAILURE() << input << ": " << run.errors;
            return 256;
        }
    }
    return largestDifference(readPng(folder + "/" + a + ".png"), readPng(folder + "/" + b + ".png"));
}

// The picture scaled down by a whole factor, each pixel the mean of its factor x factor block.
inline Image scaledDown(const Image& image, int factor)
{
    Image small;
    small.width = image.width / factor;
    small.height = image.height / factor;
    small.rgba.resize(size_t(small.width) * small.height * 4);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += image.pixel(x * factor + dx, y * factor + dy)[c];
                small.rgba[(size_t(y) * small.width + x) * 4 + c] =
                    static_cast<unsigned char>((sum + factor * factor / 2) / (factor * factor));
            }
    return small;
}

// Root mean square difference of the colour channels, in grey levels (0 .. 255).
inline double rmse(const Image& a, const Image& b)
{
    double sum = 0.0;
    size_t count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c, ++count) {
                const double d = double(a.pixel(x, y)[c]) - double(b.pixel(x, y)[c]);
                sum += d * d;
            }
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

// How many pixels are not black: a picture that shows something.
inline size_t litPixels(const Image& image)
{
    size_t count = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        count += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] > 0;
    return count;
}

}   // namespace render_test
