#include "gl/shader_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string writeTempFile(const std::string& name, const std::string& bytes)
{
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct TextCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ReadTextFile : public ::testing::TestWithParam<TextCase> { };

TEST_P(ReadTextFile, ReturnsTheTextWithLfLineEndsAndATerminatingNul)
{
    std::string path = writeTempFile(GetParam().name, GetParam().bytes);
    std::unique_ptr<char[]> text(readTextFile(path.c_str()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get()), GetParam().expected);
    EXPECT_EQ(std::strlen(text.get()), GetParam().expected.size());
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTextFile,
    ::testing::Values(TextCase{"kestrane_lf.txt", "void main()\n{\n}\n", "void main()\n{\n}\n"},
        TextCase{"kestrane_crlf.txt", "a\r\nb\r\n", "a\nb\n"},
        TextCase{"kestrane_lone_cr.txt", "a\rb", "a\rb"}, TextCase{"kestrane_no_newline.txt", "x", "x"}));

TEST(ReadTextFile, MissingEmptyUnreadableOrNullPathGivesNull)
{
    EXPECT_EQ(readTextFile(nullptr), nullptr);
    EXPECT_EQ(readTextFile("/nonexistent/kestrane/shader.vert"), nullptr);
    std::string empty = writeTempFile("kestrane_empty.txt", "");
    EXPECT_EQ(readTextFile(empty.c_str()), nullptr);
    std::remove(empty.c_str());
    // A directory in place of a shader file opens, but cannot be read.
    EXPECT_EQ(readTextFile(std::filesystem::temp_directory_path().c_str()), nullptr);
}

}   // namespace
