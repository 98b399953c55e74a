// The program's console at start-up, where it finds its shaders, the shader failure exits,
// and the closing of the window.
#include "tests/support/app_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/system/transfer_window_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

const std::string startupHead = "- Initializing GLUT ...\n"
                                "- GLUT initialized.\n"
                                "\n"
                                "- Initializing GLEW ...\n"
                                "- GLEW initialized.\n"
                                "\n"
                                "- Initializing DevIL ...\n"
                                "- DevIL initialized.\n"
                                "\n"
                                "Loading Shaders... \n";

const std::string startupTail = "Compiling vertex shader: \n"
                                "compiling succeed!\n"
                                "Compiling fragment shader: \n"
                                "compiling succeed!\n"
                                "No datafile specified: Nothing will be displayed!\n"
                                "- Entering main loop ...\n"
                                "\n"
                                "  Keyboard:\n"
                                "    [CTRL+G]             save screenshot\n"
                                "\n";

// The two handle lines carry driver-chosen numbers.
const std::regex handleLines("vertexShader: [0-9]+\nfragmentShader: [0-9]+\n");

// Everything printed up to the keyboard lines, with the handle lines checked and removed.
void expectStartupSequence(const std::string& out)
{
    std::smatch handles;
    ASSERT_TRUE(std::regex_search(out, handles, handleLines)) << out;
    std::string withoutHandles =
        out.substr(0, handles.position(0)) + out.substr(handles.position(0) + handles.length(0));
    EXPECT_EQ(withoutHandles.substr(0, startupHead.size() + startupTail.size()), startupHead + startupTail);
    EXPECT_EQ(static_cast<size_t>(handles.position(0)), startupHead.size());
}

// Everything up to the handle lines is the normal start-up; returns what follows them.
std::string afterHandleLines(const std::string& out)
{
    std::smatch handles;
    EXPECT_TRUE(std::regex_search(out, handles, handleLines)) << out;
    EXPECT_EQ(out.substr(0, handles.position(0)), startupHead);
    return handles.suffix();
}

// Starts the program with its shaders found, and closes it again.
void expectAStartAndAnOrdinaryEnd(AppRun& app)
{
    app.start();
    ASSERT_TRUE(app.waitForOutput("save screenshot\n\n")) << app.output() << app.errors();
    expectStartupSequence(app.output());
    app.closeWindow();
    EXPECT_EQ(app.waitForExit(20.0), 0);
}

TEST(AppStartup, WithoutArgumentsPrintsTheSequenceAndKeepsRunning)
{
    AppRun app;
    ASSERT_TRUE(app.waitForOutput("save screenshot\n\n"));
    expectStartupSequence(app.output());
    EXPECT_TRUE(app.running());
    EXPECT_FALSE(app.window().empty());
}

TEST(AppStartup, DatafileAsLastArgumentIsNotRecorded)
{
    AppRun app({"-datafile"});
    ASSERT_TRUE(app.waitForOutput("save screenshot\n\n"));
    expectStartupSequence(app.output());
    EXPECT_TRUE(app.running());
}

// Usage and the version are answered without a window, so they need no display either.
TEST(AppStartup, HelpAndVersionPrintAndExitWithoutAWindow)
{
    for (const char* asked : {"-h", "--help", "--version"}) {
        AppRun app({asked}, false);
        app.setEnvironment("DISPLAY", ":nowhere");
        app.start();
        EXPECT_EQ(app.waitForExit(20.0), 0) << asked;
        const std::string expected = std::string(asked) == "--version" ? "kestrane 0.1.0\n" : "Usage: kestrane ";
        EXPECT_EQ(app.output().rfind(expected, 0), 0u) << asked << ": " << app.output();
        EXPECT_EQ(app.errors(), "") << asked;
    }
}

// A path alone opens as -datafile would; options the viewer does not read are named.
TEST(AppStartup, APathAloneOpensAndUnknownOptionsAreNamed)
{
    AppRun app({"-foo", "1", "ball.dat", "--bar"}, false);
    tf_test::writeSoftBall(app.path("ball.dat"));
    ASSERT_TRUE(app.startLoaded()) << app.output() << app.errors();
    EXPECT_NE(app.output().find("- Loading file 'ball.dat' ... \n"), std::string::npos) << app.output();
    EXPECT_NE(app.errors().find("+ Unknown option '-foo': it is left out.\n"
                                "+ Unknown option '--bar': it is left out.\n"),
        std::string::npos)
        << app.errors();
    EXPECT_TRUE(app.running());
}

TEST(AppStartup, ClosingTheWindowEndsTheMainLoop)
{
    AppRun app;
    ASSERT_TRUE(app.waitForOutput("save screenshot\n\n"));
    app.closeWindow();
    EXPECT_EQ(app.waitForExit(20.0), 0);
    EXPECT_NE(app.output().find("- Main loop terminated.\n\n"), std::string::npos) << app.output();
}

// Start-up with a fragment shader that is missing or does not compile cleanly.
class ShaderFailure : public ::testing::Test {
protected:
    AppRun app{{}, false};
    void SetUp() override { app.useShaderCopies(); }
    void writeFragmentShader(const std::string& text)
    {
        std::ofstream(app.path("shaders/volvis.frag"), std::ios::trunc) << text;
    }
    // Without the file the program says where it looked for what, and ends.
    void expectAnEndWithout(const std::string& file, const std::string& lookedFor)
    {
        fs::remove(app.path("shaders/" + file));
        app.start();
        EXPECT_EQ(app.waitForExit(), 1);
        EXPECT_EQ(afterHandleLines(app.output()), "Could not load shaders!\n");
        EXPECT_EQ(app.errors(), "Looked for " + lookedFor + " in shaders\n");
    }
};

// The shaders/ of the working directory is the only folder looked in, even when the
// program's own shaders are beside it.
TEST_F(ShaderFailure, MissingFragmentShaderSaysWhereItLookedAndEndsWithStatusOne)
{
    expectAnEndWithout("volvis.frag", "volvis.vert and volvis.frag");
}

TEST_F(ShaderFailure, CompileErrorPrintsTheLogAndEndsWithStatusOne)
{
    writeFragmentShader("void main() { gl_FragColor = vec4(1.0) }\n");
    app.start();
    EXPECT_EQ(app.waitForExit(), 1);
    std::string rest = afterHandleLines(app.output());
    const std::string head =
        "Compiling vertex shader: \ncompiling succeed!\nCompiling fragment shader: \ncompiler_log:\n";
    ASSERT_EQ(rest.substr(0, head.size()), head);
    EXPECT_NE(rest.find("error", head.size()), std::string::npos) << rest;
    EXPECT_EQ(rest.find("Entering main loop"), std::string::npos);
}

// The fragment shader's messages name the stage file and the line in it.
TEST_F(ShaderFailure, ABrokenStageIsNamedWithItsOwnLine)
{
    const std::string stage = app.path("shaders/volvis/shading.glsl");
    std::string text = readFile(stage);
    size_t lineFour = 0;
    for (int line = 1; line < 4; ++line)
        lineFour = text.find('\n', lineFour) + 1;
    writeFile(stage, text.insert(lineFour, "float broken = ;\n"));
    app.start();
    EXPECT_EQ(app.waitForExit(), 1);
    const std::string rest = afterHandleLines(app.output());
    const std::regex message("\ncompiler_log:\nvolvis/shading\\.glsl:4\\(16\\): error: ");
    EXPECT_TRUE(std::regex_search(rest, message)) << rest;
}

TEST_F(ShaderFailure, AMissingStageIsNamed)
{
    expectAnEndWithout("volvis/first_hit.glsl", "volvis/first_hit.glsl, which volvis.frag includes,");
}

TEST_F(ShaderFailure, AWarningAloneAlsoEndsTheRun)
{
    // Mesa compiles this but warns that the extension is unsupported. Its shader cache
    // would skip the second compile of the same text, and with it the log.
    app.setEnvironment("MESA_SHADER_CACHE_DISABLE", "true");
    writeFragmentShader("#version 120\n#extension GL_KESTRANE_no_such_extension : enable\n"
                        "void main() { gl_FragColor = vec4(1.0); }\n");
    app.start();
    EXPECT_EQ(app.waitForExit(), 1);
    std::string rest = afterHandleLines(app.output());
    const std::string head =
        "Compiling vertex shader: \ncompiling succeed!\nCompiling fragment shader: \ncompiler_log:\n";
    ASSERT_EQ(rest.substr(0, head.size()), head);
    std::string log = rest.substr(head.size());
    EXPECT_NE(log.find("warning"), std::string::npos) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// Without shaders/ in the working directory: the build tree's viewer uses the ones linked
// beside it.
TEST(OwnShaders, TheBuildTreesViewerFindsThemFromAnyFolder)
{
    AppRun app({}, false);
    app.runWithOwnShaders(KESTRANE_EXECUTABLE);
    expectAStartAndAnOrdinaryEnd(app);
}

// This build as cmake --install lays it out, in a prefix of its own.
class InstalledViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string command = "'" KESTRANE_CMAKE_COMMAND "' --install '" KESTRANE_BUILD_DIR "' --prefix '" +
            prefix.path().string() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        app.runWithOwnShaders((prefix / "bin/kestrane").string());
    }
    TempFolder prefix{"kestrane_install"};
    AppRun app{{}, false};
};

TEST_F(InstalledViewer, FindsItsShadersFromAFolderWithoutThem) { expectAStartAndAnOrdinaryEnd(app); }

TEST_F(InstalledViewer, AnIncompleteShadersFolderInTheWorkingDirectoryStillEndsTheRun)
{
    fs::create_directory(app.path("shaders"));
    fs::copy_file(prefix / "share/kestrane/shaders/volvis.vert", app.path("shaders/volvis.vert"));
    app.start();
    EXPECT_EQ(app.waitForExit(), 1);
    EXPECT_EQ(afterHandleLines(app.output()), "Could not load shaders!\n");
    EXPECT_EQ(app.errors(), "Looked for volvis.vert and volvis.frag in shaders\n");
}

}   // namespace
