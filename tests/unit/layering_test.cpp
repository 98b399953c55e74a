// The folders stand in floors, as the floors table of docs/architecture.md lists them: a folder
// includes headers of its own and of lower floors only, so there is no circle between folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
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
    for (const char* folder : {"core", "files", "labels", "isolation", "gl", "volume", "transfer", "import", "textures", "render",
             "options", "scene", "panel", "app", "distributed", "tools", "offscreen", "bench", "fuzz", "tests"})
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

namespace {

// A folder's files as units (a header and its source are one), each with the units of the same
// folder whose headers it includes.
std::map<std::string, std::set<std::string>> unitIncludes(const std::string& folder)
{
    std::map<std::string, std::set<std::string>> units;
    for (const Include& include : quotedIncludes(sourceDir / folder)) {
        if (include.folder != folder || include.file.parent_path() != sourceDir / folder)
            continue;
        const std::string unit = include.file.stem().string();
        std::istringstream lines(fileText(include.file));
        const std::regex own("^\\s*#\\s*include\\s+\"" + folder + "/([a-z_0-9]+)\\.h\"");
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, own) && match[1] != unit)
                units[unit].insert(match[1]);
        }
    }
    return units;
}

// The units that reach each other through their includes (Tarjan's strongly connected
// components), each group of more than one unit a circle.
class Circles {
public:
    explicit Circles(const std::map<std::string, std::set<std::string>>& units)
        : units(units)
    {
        for (const auto& entry : units)
            if (!index.count(entry.first))
                visit(entry.first);
    }
    std::vector<std::set<std::string>> found;

private:
    void visit(const std::string& unit)
    {
        index[unit] = low[unit] = next++;
        stack.push_back(unit);
        const auto out = units.find(unit);
        if (out != units.end())
            for (const std::string& other : out->second) {
                if (!index.count(other)) {
                    visit(other);
                    low[unit] = std::min(low[unit], low[other]);
                } else if (std::find(stack.begin(), stack.end(), other) != stack.end()) {
                    low[unit] = std::min(low[unit], index[other]);
                }
            }
        if (low[unit] != index[unit])
            return;
        std::set<std::string> group;
        for (std::string member; member != unit;) {
            member = stack.back();
            stack.pop_back();
            group.insert(member);
        }
        if (group.size() > 1)
            found.push_back(group);
    }

    const std::map<std::string, std::set<std::string>>& units;
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    int next = 0;
};

}   // namespace

// Inside a folder too the includes run one way: no two files (or a longer round) include each
// other, a header and its source counting as one.
TEST(Layering, NoCircleOfIncludesInsideAFolder)
{
    for (const auto& [folder, floor] : floorsFromArchitecturePage()) {
        if (!fs::is_directory(sourceDir / folder))
            continue;
        for (const std::set<std::string>& circle : Circles(unitIncludes(folder)).found) {
            std::string names;
            for (const std::string& unit : circle)
                names += " " + unit;
            ADD_FAILURE() << folder << "/ includes in a circle:" << names;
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
        {"core", "files", "isolation", "gl", "volume", "textures", "transfer", "render", "options", "scene", "panel",
            "app", "offscreen", "tools", "bench"}) {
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
