// The fragment shader's stages as the host joins them: include lines replaced by the stages' text
// with "#line" directives, the files named by source-string number, and the compiler's messages
// given back their file names. Whether a real compiler counts the lines so is the system test's
// (a broken stage, tests/system/app_startup_test.cpp).
#include "gl/shader_files.h"
#include "gl/shader_stages.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Reads stages from memory in place of a folder. joinStages calls it with the path from the
// include line; false means the stage cannot be read, and text is then left as it was.
struct Stages {
    std::map<std::string, std::string> files;
    bool operator()(const std::string& stage, std::string& text) const
    {
        const auto found = files.find(stage);
        if (found == files.end())
            return false;
        text = found->second;
        return true;
    }
};

TEST(JoinStages, EachStageInPlaceOfItsLineWithTheLinesOfItsOwnFile)
{
    const std::string main =
        "#version 130\n#include \"a.glsl\"\n  #  include  \"b/c.glsl\"  \nvoid main() {}\n";
    // The second stage lacks a final newline; the join must supply it, or the next "#line" would
    // stick to "float d;".
    const Stages stages{{{"a.glsl", "float a;\n"}, {"b/c.glsl", "float c;\nfloat d;"}}};
    StagedSource joined;
    std::string missing;
    ASSERT_TRUE(joinStages(main, "volvis.frag", stages, joined, missing));
    // Before GLSL 3.30 a "#line" names the line before the next one.
    EXPECT_EQ(joined.text,
        "#version 130\n#line 0 1\nfloat a;\n#line 2 0\n#line 0 2\nfloat c;\nfloat d;\n#line 3 0\nvoid main() "
        "{}\n");
    EXPECT_EQ(joined.files, (std::vector<std::string>{"volvis.frag", "a.glsl", "b/c.glsl"}));
    EXPECT_EQ(includedStages(main), (std::vector<std::string>{"a.glsl", "b/c.glsl"}));
}

// Stages{} holds no file, so a line wrongly taken for an include would make the join fail. The
// rejected ones are a comment, angle brackets, an empty name, text after the name and a macro
// definition.
TEST(JoinStages, OnlyWholeIncludeLinesOfTheMainFileAreStages)
{
    const std::string main =
        "#version 330\n// #include \"comment.glsl\"\n#include <angle.glsl>\n"
        "#include \"\"\n#include \"trailing.glsl\" x\n#define include \"no.glsl\"\nvoid main() {}";
    StagedSource joined;
    std::string missing;
    ASSERT_TRUE(joinStages(main, "volvis.frag", Stages{}, joined, missing));
    EXPECT_EQ(joined.text, main);
    EXPECT_EQ(joined.files, std::vector<std::string>{"volvis.frag"});
    EXPECT_TRUE(includedStages(main).empty());
}

TEST(JoinStages, AStageThatCannotBeReadIsNamed)
{
    const Stages stages{{{"a.glsl", "float a;\n"}}};
    StagedSource joined;
    std::string missing;
    EXPECT_FALSE(joinStages("#version 130\n#include \"a.glsl\"\n#include \"gone.glsl\"\n", "volvis.frag",
        stages, joined, missing));
    EXPECT_EQ(missing, "gone.glsl");
}

// The second argument is the number the following line should have. Below version 330 the
// directive carries one less, so 2 becomes 1; from 330 on it carries the number itself. The
// optional third argument is the source string, written even when it is 0.
TEST(LineDirective, TheNumberFollowsTheVersionsRule)
{
    EXPECT_EQ(lineDirective("#version 130\n", 2), "#line 1\n");
    EXPECT_EQ(lineDirective("void main() {}\n", 5, 3), "#line 4 3\n");   // no version line: 1.10
    EXPECT_EQ(lineDirective("#version 330 core\n", 2), "#line 2\n");
    EXPECT_EQ(lineDirective("  #version 450\n", 7, 0), "#line 7 0\n");
}

// The number that opens a message line is an index into files, in both forms: "1:12(5)" and
// "1(12)" each name volvis/shading.glsl.
TEST(WithFileNames, MessagesNameTheFileOfTheirSourceString)
{
    const std::vector<std::string> files = {"volvis.frag", "volvis/shading.glsl"};
    EXPECT_EQ(withFileNames("0:4(40): error: syntax error\n1:12(5): warning: unused\n", files),
        "volvis.frag:4(40): error: syntax error\nvolvis/shading.glsl:12(5): warning: unused\n");
    EXPECT_EQ(
        withFileNames("1(12) : error C0000: syntax", files), "volvis/shading.glsl(12) : error C0000: syntax");
    // A number past the files, or a line that starts otherwise, stays as it was.
    EXPECT_EQ(
        withFileNames("7:3(1): error: x\nerror: 1:2\n12\n", files), "7:3(1): error: x\nerror: 1:2\n12\n");
}

TEST(ReadShaderSources, AFolderLackingAStageIsPassedOverAndSaysWhichStage)
{
    TempFolder dir("kestrane_shader_stages");
    const std::string lacking = (dir / "lacking").string(), complete = (dir / "complete").string();
    for (const std::string& folder : {lacking, complete}) {
        std::filesystem::create_directories(folder + "/volvis");
        writeFile(folder + "/volvis.vert", "vertex");
        writeFile(folder + "/volvis.frag", "#version 130\n#include \"volvis/a.glsl\"\nvoid main() {}\n");
    }
    writeFile(complete + "/volvis/a.glsl", "float a;\n");

    const ShaderSources sources = readShaderSources({lacking, complete});
    ASSERT_TRUE(sources.found);
    EXPECT_EQ(sources.fragment, "#version 130\n#line 0 1\nfloat a;\n#line 2 0\nvoid main() {}\n");
    EXPECT_EQ(sources.fragmentFiles, (std::vector<std::string>{"volvis.frag", "volvis/a.glsl"}));
    EXPECT_EQ(sources.foldersTried, (std::vector<std::string>{lacking, complete}));
    // One entry for each folder tried, at the same index; the empty one belongs to the folder that
    // was used.
    EXPECT_EQ(sources.stagesMissing, (std::vector<std::string>{"volvis/a.glsl", ""}));
}

}   // namespace
