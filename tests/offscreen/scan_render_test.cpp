// kestrane-render on a CT scan opened directly, whose values reach past its initial window
// (cal_min to cal_max, narrower than the bone's): the pictures of the ".dat" that kestrane-import
// makes of it at that window, to the bit in the ray-casting methods and within a grey level in
// the slice view (which reads the unclipped values through that window).
#include "tests/support/render_program.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace render_test;

TEST(ScanRender, AScanOpenedDirectlyDrawsThePicturesOfItsDat)
{
    std::string pattern = (fs::temp_directory_path() / "kestrane-scan-render-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    ScanFile scan = makeHeadScan(48, 48, 36, {1.0, 1.0, 1.2});
    scan.calMin = -200.0;
    scan.calMax = 300.0;
    writeNiftiFile(folder + "/head.nii", scan);
    const std::string convert = "'" KESTRANE_IMPORT_EXECUTABLE "' '" + folder + "/head.nii' '" + folder +
        "/head.dat' >'" + folder + "/import.log' 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0) << readFile(folder + "/import.log");
    std::ofstream(folder + "/view.xml") << telltaleView();
    struct Setting {
        std::vector<std::string> arguments;
        int largest;
    } const settings[] = {
        {{"--method", "compositing", "--lighting"}, 0},
        {{"--method", "xray"}, 0},
        {{"--method", "mip"}, 0},
        {{"--method", "firsthit", "--iso", "0.3"}, 0},
        {{"--slice", "y", "20"}, 1},
        {{"--slice", "z", "10"}, 1},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.arguments[1]);
        for (const char* input : {"head.dat", "head.nii"}) {
            std::vector<std::string> arguments = {
                input, std::string(input) + ".png", "--options", "view.xml", "--size", "160x120"};
            arguments.insert(arguments.end(), setting.arguments.begin(), setting.arguments.end());
            const RenderResult run = runRender(arguments, folder);
            ASSERT_EQ(run.status, 0) << run.errors;
        }
        EXPECT_LE(largestDifference(readPng(folder + "/head.dat.png"), readPng(folder + "/head.nii.png")),
            setting.largest);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove(folder + ".render-log.out", ignored);
    fs::remove(folder + ".render-log.err", ignored);
}
