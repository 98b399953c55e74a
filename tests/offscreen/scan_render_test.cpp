// kestrane-render on a CT scan opened directly, whose values reach past its initial window
// (cal_min to cal_max, narrower than the bone's): the pictures of the ".dat" that kestrane-import
// makes of it at that window, to the bit, in every method and in the slice view.
#include "tests/support/render_program.h"
#include "tests/support/temp_folder.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace render_test;

TEST(ScanRender, AScanOpenedDirectlyDrawsThePicturesOfItsDat)
{
    const TempFolder temp("kestrane-scan-render");
    const std::string folder = temp.path().string();
    ScanFile scan = makeHeadScan(48, 48, 36, {1.0, 1.0, 1.2});
    scan.calMin = -200.0;
    scan.calMax = 300.0;
    writeNiftiFile(folder + "/head.nii", scan);
    const std::string convert = "'" KESTRANE_IMPORT_EXECUTABLE "' '" + folder + "/head.nii' '" + folder +
        "/head.dat' >'" + folder + "/import.log' 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0) << readFile(folder + "/import.log");
    std::ofstream(folder + "/view.xml") << telltaleView();
    const std::vector<std::vector<std::string>> settings = {{"--method", "compositing", "--lighting"},
        {"--method", "xray"}, {"--method", "mip"}, {"--method", "firsthit", "--iso", "0.3"}, {"--slice", "y", "20"},
        {"--slice", "z", "10"}};
    for (const std::vector<std::string>& setting : settings) {
        SCOPED_TRACE(setting[1]);
        EXPECT_EQ(largestDifferenceOfInputs(folder, "head.dat", "head.nii", setting), 0);
    }
    std::error_code ignored;
    fs::remove(folder + ".render-log.out", ignored);
    fs::remove(folder + ".render-log.err", ignored);
}
