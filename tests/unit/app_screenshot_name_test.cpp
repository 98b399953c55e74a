// The choice of the next screenshot name in the working directory.
#include "app/screenshot.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs each test in an empty temporary working directory.
class ScreenshotName : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(folder.path());
    }
    // The members are destroyed only after TearDown, so the process has already left the temporary
    // folder when the folder member goes.
    void TearDown() override { fs::current_path(previous); }
    static void touch(int number)
    {
        char name[64];
        // The number is padded to four digits, so 7 gives Kestrane0007.png, the form the expected
        // names have.
        std::snprintf(name, sizeof name, "Kestrane%04d.png", number);
        std::ofstream(name).put('x');
    }

    fs::path previous;
    TempFolder folder{"kestrane_names"};
};

TEST_F(ScreenshotName, FirstFreeNumberFromZero)
{
    EXPECT_EQ(nextScreenshotName(), "Kestrane0000.png");
    touch(1);
    EXPECT_EQ(nextScreenshotName(), "Kestrane0000.png");
    touch(0);
    EXPECT_EQ(nextScreenshotName(), "Kestrane0002.png");
    touch(2);
    touch(4);
    // With 0, 1, 2 and 4 taken the answer is the gap at 3, not one past the highest number.
    EXPECT_EQ(nextScreenshotName(), "Kestrane0003.png");
}

TEST_F(ScreenshotName, AFolderOfThatNameCountsAsTaken)
{
    fs::create_directory("Kestrane0000.png");
    EXPECT_EQ(nextScreenshotName(), "Kestrane0001.png");
}

TEST_F(ScreenshotName, NoneLeftWhenEveryNumberUpTo9998IsTaken)
{
    for (int n = 0; n <= 9997; ++n)
        touch(n);
    EXPECT_EQ(nextScreenshotName(), "Kestrane9998.png");
    touch(9998);
    // An empty name means none is left. 9999 is never offered, although it would fit in four
    // digits.
    EXPECT_EQ(nextScreenshotName(), "");
}

}   // namespace
