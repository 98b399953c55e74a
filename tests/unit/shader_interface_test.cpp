// The host's tables of the shader interface (gl/uniform_names.h, gl/texture_units.h,
// gl/shader_constants.h) against the shader files themselves, read from shaders/ in the
// working directory (the build tree links it), volvis.frag with its stages as the host joins them.
#include "gl/shader_constants.h"
#include "gl/shader_files.h"
#include "gl/shader_stages.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Any name but volvis.vert gives the joined fragment shader. The check is an EXPECT because the
// ASSERT macros return without a value, which a function returning a string cannot do.
std::string shaderFile(const char* name)
{
    const ShaderSources sources = readShaderSources({"shaders"});
    EXPECT_TRUE(sources.found);
    return std::string(name) == "volvis.vert" ? sources.vertex : sources.fragment;
}

bool contains(const std::string& text, const std::string& pattern)
{
    return std::regex_search(text, std::regex(pattern));
}

TEST(ShaderInterface, TheShaderDeclaresExactlyTheUniformsTheHostNames)
{
    const std::string frag = shaderFile("volvis.frag");
    std::set<std::string> declared;
    // Captures the one name after the type, so a declaration that lists several names would yield
    // just the first.
    const std::regex declaration(R"(\buniform \w+ (\w+))");
    for (std::sregex_iterator m(frag.begin(), frag.end(), declaration), end; m != end; ++m)
        declared.insert((*m)[1]);
    EXPECT_EQ(declared, std::set<std::string>(std::begin(uniform::all), std::end(uniform::all)));
}

TEST(ShaderInterface, EverySamplerBindsTheUnitMacroOfItsTableEntry)
{
    const std::string frag = shaderFile("volvis.frag");
    std::set<std::pair<std::string, std::string>> inShader, inTable;
    // Captures the word in the binding as it is written, so a bare number there would not match
    // the macro in the table.
    const std::regex binding(R"(layout\(binding = (\w+)\) uniform \w+ (\w+);)");
    for (std::sregex_iterator m(frag.begin(), frag.end(), binding), end; m != end; ++m)
        inShader.insert({(*m)[1], (*m)[2]});
    std::set<int> units;
    for (const SamplerUnit& s : samplerUnits) {
        inTable.insert({s.macro, s.sampler});
        units.insert(s.unit);
    }
    EXPECT_EQ(inShader, inTable);
    EXPECT_EQ(units.size(), std::size(samplerUnits));   // every sampler on a unit of its own
}

TEST(ShaderInterface, TheShaderUsesEveryInsertedConstantAndDefinesNoneOfThem)
{
    const std::string frag = shaderFile("volvis.frag");
    for (const ShaderConstant& c : shaderConstants()) {
        // The word boundaries keep a macro from being found inside a longer name.
        EXPECT_TRUE(contains(frag, std::string("\\b") + c.macro + "\\b")) << c.macro;
        EXPECT_FALSE(contains(frag, std::string("#define ") + c.macro + "\\b")) << c.macro;
    }
}

// A stage file that volvis.frag does not name would never be compiled.
TEST(ShaderInterface, VolvisFragIncludesEveryStageFileOnce)
{
    // Read raw, since in the joined text from shaderFile the include lines are already replaced.
    const std::string main = readFile("shaders/volvis.frag");
    const std::vector<std::string> included = includedStages(main);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("shaders"))
        if (entry.is_regular_file() && entry.path().extension() == ".glsl")
            files.insert(entry.path().lexically_relative("shaders").string());
    EXPECT_EQ(std::set<std::string>(included.begin(), included.end()), files);
    // The set above hides repeats, so the length of the list is what reveals a stage included
    // twice.
    EXPECT_EQ(included.size(), files.size());
    // Two empty sets would be equal too, as when no .glsl file is found.
    EXPECT_FALSE(files.empty());
}

TEST(ShaderInterface, TheVertexShaderPassesOnTheCoordinateSetsTheHostDraws)
{
    const std::string vert = shaderFile("volvis.vert");
    const std::string frag = shaderFile("volvis.frag");
    for (int set : {boxCoordinateSet, quadCoordinateSet}) {
        const std::string n = std::to_string(set);
        // The copy must stand in the vertex shader spelled just so, with a literal index; a loop
        // or a named constant would not match.
        EXPECT_TRUE(contains(vert, "gl_TexCoord\\[" + n + "\\] = gl_MultiTexCoord" + n + ";")) << set;
        EXPECT_TRUE(contains(frag, "gl_TexCoord\\[" + n + "\\]")) << set;
    }
}

}   // namespace
