// The README and the pages of docs/ link to files of the tree by relative paths: every one of
// them names a file or folder that is there (a page moved or a link written from the wrong
// folder shows here, not to a reader).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path sourceDir = KESTRANE_SOURCE_DIR;

std::vector<fs::path> pages()
{
    std::vector<fs::path> found = {sourceDir / "README.md"};
    for (const auto& entry : fs::directory_iterator(sourceDir / "docs"))
        if (entry.path().extension() == ".md")
            found.push_back(entry.path());
    return found;
}

// Links "[text](target)" and "[text](target#part)" to paths of the tree (not to the web).
std::vector<std::string> brokenLinks(const fs::path& page)
{
    std::ifstream in(page);
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    const std::regex link(R"(\]\(([^)#\s]+)(#[^)\s]*)?\))");
    std::vector<std::string> broken;
    for (std::sregex_iterator m(body.begin(), body.end(), link), end; m != end; ++m) {
        const std::string target = (*m)[1];
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
            continue;
        if (!fs::exists(page.parent_path() / target))
            broken.push_back(target);
    }
    return broken;
}

TEST(DocumentLinks, EveryRelativeLinkNamesAFileOfTheTree)
{
    for (const fs::path& page : pages())
        EXPECT_EQ(brokenLinks(page), std::vector<std::string>{}) << page;
}

}   // namespace
