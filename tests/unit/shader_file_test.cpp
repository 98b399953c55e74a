#include "gl/shader_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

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
    EXPECT_EQ(std::strlen(text.get()), GetParam().expected.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTextFile,
    ::testing::Values(TextCase{"kestrane_lf.txt", "void main()\n{\n}\n", "void main()\n{\n}\n"},
        TextCase{"kestrane_crlf.txt", "a\r\nb\r\n", "a\nb\n"},
        TextCase{"kestrane_lone_cr.txt", "a\rb", "a\rb"}, TextCase{"kestrane_no_newline.txt", "x", "x"}));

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

}   // namespace
