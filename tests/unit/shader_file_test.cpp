// Reading the shader files: the text as the compiler gets it, the folders looked in and the
// first of them that holds both files.
#include "gl/shader_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// One file to read. The name serves twice: as the file's name in the temporary folder, so it must
// be a legal one, and as the label of a failing case.
struct TextCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in TextCase's namespace;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ReadTextFile : public ::testing::TestWithParam<TextCase> { };

TEST_P(ReadTextFile, ReturnsTheTextWithLfLineEndsAndATerminatingNul)
{
    TempFolder dir("kestrane_shader_file");
    const std::string path = (dir / GetParam().name).string();
    writeFile(path, GetParam().bytes);
    std::unique_ptr<char[]> text(readTextFile(path.c_str()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get()), GetParam().expected);
    // Both checks read up to the first NUL, so the terminator has to follow the converted text
    // directly: the six bytes "a\r\nb\r\n" must measure 4.
    EXPECT_EQ(std::strlen(text.get()), GetParam().expected.size());
}

// A CR goes only when an LF follows it; a lone CR stays, and a text without a final newline gets
// none added.
INSTANTIATE_TEST_SUITE_P(Cases, ReadTextFile,
    ::testing::Values(TextCase{"kestrane_lf.txt", "void main()\n{\n}\n", "void main()\n{\n}\n"},
        TextCase{"kestrane_crlf.txt", "a\r\nb\r\n", "a\nb\n"},
        TextCase{"kestrane_lone_cr.txt", "a\rb", "a\rb"}, TextCase{"kestrane_no_newline.txt", "x", "x"}));

// An empty file gives null just like a missing one, so a caller needs one check for both.
TEST(ReadTextFile, MissingEmptyUnreadableOrNullPathGivesNull)
{
    EXPECT_EQ(readTextFile(nullptr), nullptr);
    EXPECT_EQ(readTextFile("/nonexistent/kestrane/shader.vert"), nullptr);
    TempFolder dir("kestrane_shader_file");
    const std::string empty = (dir / "empty.txt").string();
    writeFile(empty, "");
    EXPECT_EQ(readTextFile(empty.c_str()), nullptr);
    // A directory in place of a shader file opens, but cannot be read.
    EXPECT_EQ(readTextFile(dir.path().c_str()), nullptr);
}

// The flag in ShaderPlaces outranks the paths: when it is set, "shaders" is the whole list.
// Otherwise "../share/kestrane" is resolved against the executable's folder, so /opt/k/bin leads
// to /opt/k/share/kestrane/shaders. From /usr/local/bin that equals the configured folder, which
// is then listed once, and an empty executable path drops both folders derived from it.
TEST(ShaderFolders, TheWorkingDirectoryAloneElseWhereTheProgramWasBuiltOrInstalled)
{
    const struct {
        const char* name;
        ShaderPlaces places;
        std::vector<std::string> folders;
    } cases[] = {
        {"a shaders/ in the working directory, whatever it holds",
            {true, "/opt/k/bin", "../share/kestrane", "/usr/local/share/kestrane"}, {"shaders"}},
        {"an installed tree moved elsewhere",
            {false, "/opt/k/bin", "../share/kestrane", "/usr/local/share/kestrane"},
            {"/opt/k/bin/shaders", "/opt/k/share/kestrane/shaders", "/usr/local/share/kestrane/shaders"}},
        {"installed at the configured prefix", {false, "/usr/local/bin", "../share/kestrane", "/usr/local/share/kestrane"},
            {"/usr/local/bin/shaders", "/usr/local/share/kestrane/shaders"}},
        {"no executable path", {false, "", "../share/kestrane", "/usr/local/share/kestrane"},
            {"/usr/local/share/kestrane/shaders"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shaderFolders(c.places), c.folders) << c.name;
}

TEST(ReadShaderSources, BothFilesFromTheFirstFolderThatHoldsBoth)
{
    TempFolder dir("kestrane_shader_folders");
    const std::string onlyVertex = (dir / "only_vertex").string(), both = (dir / "both").string(),
                      later = (dir / "later").string(), missing = (dir / "missing").string();
    for (const std::string& folder : {onlyVertex, both, later})
        std::filesystem::create_directory(folder);
    writeFile(onlyVertex + "/volvis.vert", "first vertex");
    writeFile(both + "/volvis.vert", "vertex");
    writeFile(both + "/volvis.frag", "fragment");
    writeFile(later + "/volvis.vert", "later vertex");
    writeFile(later + "/volvis.frag", "later fragment");

    const ShaderSources found = readShaderSources({missing, onlyVertex, both, later});
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.vertex, "vertex");
    EXPECT_EQ(found.fragment, "fragment");
    // The search ends at the match, so later is not among the folders tried. The texts differ from
    // folder to folder, so a pair mixed from two of them would show.
    EXPECT_EQ(found.foldersTried, (std::vector<std::string>{missing, onlyVertex, both}));

    const ShaderSources none = readShaderSources({missing, onlyVertex});
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.foldersTried, (std::vector<std::string>{missing, onlyVertex}));
}

}   // namespace
