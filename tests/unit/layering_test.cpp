// The folders stand in floors, as the floors table of docs/architecture.md lists them: a folder
// includes headers of its own and of lower floors only, so there is no circle between folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path sourceDir = KESTRANE_SOURCE_DIR;

std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The table rows "| 2 | `volume/` | ..." of docs/architecture.md give each folder its floor.
std::map<std::string, int> floorsFromArchitecturePage()
{
    std::map<std::string, int> floors;
    const std::regex row(R"(^\| (\d+) \| ((?:`[a-z]+/`(?:, )?)+) \|)");
    const std::regex folder("`([a-z]+)/`");
    std::istringstream lines(fileText(sourceDir / "docs/architecture.md"));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, row))
            continue;
        const int floor = std::stoi(match[1]);
        const std::string names = match[2];
        for (std::sregex_iterator f(names.begin(), names.end(), folder), end; f != end; ++f)
            floors[(*f)[1]] = floor;
    }
    return floors;
}

struct Include {
    fs::path file;
    std::string folder;   // of the included header
};

std::vector<Include> quotedIncludes(const fs::path& folder)
{
    std::vector<Include> found;
    const std::regex include(R"(^\s*#\s*include\s+"([a-z_]+)/[^"]+")");
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        std::istringstream lines(fileText(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, include))
                found.push_back({entry.path(), match[1]});
        }
    }
    return found;
}

}   // namespace

TEST(Layering, TheArchitecturePageGivesEveryFolderAFloor)
{
    const std::map<std::string, int> floors = floorsFromArchitecturePage();
    for (const char* folder : {"core", "files", "isolation", "gl", "volume", "transfer", "import", "render", "options", "scene",
             "panel", "app", "distributed", "tools", "offscreen", "bench", "fuzz", "tests"})
        EXPECT_EQ(floors.count(folder), 1u) << folder;
}

TEST(Layering, NoFolderIncludesAFolderOnItsOwnFloorOrAbove)
{
    const std::map<std::string, int> floors = floorsFromArchitecturePage();
    ASSERT_FALSE(floors.empty());
    for (const auto& [folder, floor] : floors) {
        if (!fs::is_directory(sourceDir / folder))
            continue;
        for (const Include& include : quotedIncludes(sourceDir / folder)) {
            if (include.folder == folder)
                continue;
            const auto below = floors.find(include.folder);
            ASSERT_NE(below, floors.end()) << include.file << " includes from " << include.folder << "/";
            EXPECT_LT(below->second, floor) << include.file << " (" << folder << "/, floor " << floor
                                            << ") includes " << include.folder << "/ (floor " << below->second
                                            << ")";
        }
    }
}

TEST(Layering, ControlActionsNameEveryControlId)
{
    const std::string actions = fileText(sourceDir / "panel/control_actions.cpp");
    EXPECT_FALSE(std::regex_search(actions, std::regex(R"(case\s+\d+\s*:)")));
}

// Uniform names and texture units are written once, in gl/uniform_names.h and
// gl/texture_units.h; the program, the tools and the benchmarks use those names.
TEST(Layering, NoUniformNameOrTextureUnitIsWrittenOutsideItsTable)
{
    const std::regex uniformLiteral(R"((Uniform\w*|GetUniformLocation\w*)\([^;]*")");
    const std::regex unitLiteral(R"(GL_TEXTURE[0-9])");
    const fs::path unitTable = sourceDir / "gl/texture_units.h";
    for (const char* folder :
        {"core", "files", "isolation", "gl", "volume", "transfer", "render", "options", "panel", "app",
            "offscreen", "tools", "bench"}) {
        for (const auto& entry : fs::recursive_directory_iterator(sourceDir / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp")
                continue;
            const std::string text = fileText(entry.path());
            EXPECT_FALSE(std::regex_search(text, uniformLiteral)) << entry.path();
            if (entry.path() != unitTable) {
                EXPECT_FALSE(std::regex_search(text, unitLiteral)) << entry.path();
            }
        }
    }
}
