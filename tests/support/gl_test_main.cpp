#include <gtest/gtest.h>

// The GL context is made by the first test that asks for it (ensureGlContext), so that
// listing the tests needs no display.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
