// Screenshots on a real context: no free name, a file that cannot be written, a good write;
// and mouse events before the transfer-function window has ever been drawn.
#include "app/screenshot.h"
#include "app/window_callbacks.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

class ScreenshotFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        saved = windowState;
        windowState.viewportX = 0;
        windowState.viewportY = 0;
        windowState.viewportWidth = 64;
        windowState.viewportHeight = 48;
        previous = fs::current_path();
    }
    void TearDown() override
    {
        fs::current_path(previous);
        windowState = saved;
    }
    void enterTemporaryFolder() { fs::current_path(folder.path()); }
    // Runs one capture and returns (standard output, error stream).
    std::pair<std::string, std::string> capture()
    {
        CaptureStdout();
        CaptureStderr();
        saveScreenshot();
        std::string out = GetCapturedStdout();
        return {out, GetCapturedStderr()};
    }

    WindowState saved;
    fs::path previous;
    TempFolder folder{"kestrane_shots"};
};

TEST_F(ScreenshotFailure, EveryNameTakenRefusesAndReplacesNothing)
{
    enterTemporaryFolder();
    for (int n = 0; n <= lastScreenshotNumber; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Kestrane%04d.png", n);
        std::ofstream(name) << "old";
    }
    auto [out, err] = capture();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Unable to save screenshot: Kestrane0000.png to Kestrane9998.png all exist\n");
    std::ifstream last("Kestrane9998.png");
    std::string text;
    last >> text;
    EXPECT_EQ(text, "old");
}

TEST_F(ScreenshotFailure, AnUnwritableFolderIsReportedNotSaved)
{
    // Nobody, root included, creates files in /proc.
    fs::current_path("/proc");
    auto [out, err] = capture();
    EXPECT_EQ(out, "- Saving screenshot to 'Kestrane0000.png' ...\n");
    EXPECT_EQ(err, "Unable to save image\n");
}

TEST_F(ScreenshotFailure, AWritableFolderGetsTheFile)
{
    enterTemporaryFolder();
    auto [out, err] = capture();
    EXPECT_EQ(out, "- Saving screenshot to 'Kestrane0000.png' ...\n- Screenshot saved.\n");
    EXPECT_EQ(err, "");
    ASSERT_TRUE(fs::exists("Kestrane0000.png"));
    EXPECT_GT(fs::file_size("Kestrane0000.png"), 0u);
}

// A write that fails part-way (a full disk; here a file-size limit) removes what it wrote, so
// the number stays free and the next capture takes it.
TEST_F(ScreenshotFailure, AFailedWriteLeavesNoPartialFile)
{
    enterTemporaryFolder();
    windowState.viewportWidth = 256;
    windowState.viewportHeight = 256;
    rlimit savedLimit;
    getrlimit(RLIMIT_FSIZE, &savedLimit);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (int attempt = 0; attempt < 2; ++attempt) {
        rlimit small = savedLimit;
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
        auto [out, err] = capture();
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        EXPECT_EQ(out, "- Saving screenshot to 'Kestrane0000.png' ...\n") << attempt;
        EXPECT_EQ(err, "Unable to save image\n") << attempt;
        EXPECT_FALSE(fs::exists("Kestrane0000.png")) << attempt;
    }
    std::signal(SIGXFSZ, previousHandler);
    auto [out, err] = capture();
    EXPECT_EQ(out, "- Saving screenshot to 'Kestrane0000.png' ...\n- Screenshot saved.\n");
    EXPECT_GT(fs::file_size("Kestrane0000.png"), 100u);
}

// The frame buffer's alpha is 0 wherever nothing was blended (the black background): a file
// that kept it would show a transparent background in an image viewer.
TEST_F(ScreenshotFailure, TheFileIsOpaqueAndShowsWhatTheScreenShows)
{
    enterTemporaryFolder();
    windowState.viewportWidth = 320;   // room for the status line
    windowState.viewportHeight = 240;
    glViewport(0, 0, 320, 240);
    capture();   // draws the frame into the back buffer and saves it
    const WindowState& w = windowState;
    std::vector<unsigned char> screen(size_t(w.viewportWidth) * w.viewportHeight * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w.viewportWidth, w.viewportHeight, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
    ASSERT_EQ(screen[3], 0) << "the background should be transparent in the frame buffer";

    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ASSERT_TRUE(ilLoadImage("Kestrane0000.png"));
    ASSERT_EQ(ilGetInteger(IL_IMAGE_WIDTH), w.viewportWidth);
    ASSERT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), w.viewportHeight);
    std::vector<unsigned char> file(screen.size());
    ilCopyPixels(0, 0, 0, w.viewportWidth, w.viewportHeight, 1, IL_RGBA, IL_UNSIGNED_BYTE, file.data());
    ilDeleteImages(1, &image);
    int lit = 0;
    for (size_t i = 0; i < file.size(); i += 4) {
        ASSERT_EQ(file[i + 3], 255) << "pixel " << i / 4;
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(file[i + c], screen[i + c]) << "pixel " << i / 4 << " channel " << c;
        lit += screen[i] > 0;
    }
    EXPECT_GT(lit, 0) << "the status line should be in the picture";
}

TEST(AppMouseRouting, WithoutTransferFunctionGeometryOrObjectsOnlyTheEventIsRecorded)
{
    ensureGlContext();
    int shown = renderState.showTransferFunction;
    WindowState saved = windowState;
    renderState.showTransferFunction = 1;
    windowState.tfViewportHeight = 0;   // never drawn yet
    mouseCallback(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 650);
    motionCallback(310, 660);
    EXPECT_EQ(windowState.mouseButton, GLUT_LEFT_BUTTON);
    EXPECT_EQ(windowState.mouseState, GLUT_DOWN);
    windowState.tfViewportWidth = 800;
    windowState.tfViewportHeight = 141;
    windowState.tfWorldWidth = 4.0f;
    windowState.tfWorldHeight = 1.0f;
    mouseCallback(GLUT_LEFT_BUTTON, GLUT_UP, 300, 650);   // no chooser or editor before a load
    EXPECT_EQ(windowState.mouseState, GLUT_UP);
    renderState.showTransferFunction = shown;
    windowState = saved;
}

}   // namespace
