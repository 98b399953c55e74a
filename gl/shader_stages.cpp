/*
 * Works line by line on plain strings. One scanner recognises include lines both for listing the
 * stages and for splicing their texts in, so the two agree on what an include is. Splicing hands
 * out source-string numbers as indices into joined.files, and the same list later turns a log's
 * numbers back into names.
 */
#include "gl/shader_stages.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// The stage an include line names: `#include "name"`, spaces allowed around the tokens; empty
// for any other line.
std::string includedStage(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return "";
    const size_t open = line.find_first_not_of(" \t", i + 7);
    if (open == std::string::npos || line[open] != '"')
        return "";
    const size_t close = line.find('"', open + 1);
    // An empty name, or anything but blanks after the closing quote, makes this no include line,
    // and joinStages then copies it through unchanged.
    if (close == std::string::npos || close == open + 1 ||
        line.find_first_not_of(" \t", close + 1) != std::string::npos)
        return "";
    return line.substr(open + 1, close - open - 1);
}

// Looks only at the very start of source: a blank line or a comment before the directive gives
// 110. atoi stops at the first non-digit, so "#version 130 core" gives 130.
int glslVersion(const std::string& source)
{
    const std::string directive = "#version";
    const size_t at = source.find_first_not_of(" \t");
    if (at == std::string::npos || source.compare(at, directive.size(), directive) != 0)
        return 110;   // the language's default
    return std::atoi(source.c_str() + at + directive.size());
}

// The cast matters because isdigit is undefined for a negative char, which a non-ASCII byte can
// be.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}   // namespace

std::vector<std::string> includedStages(const std::string& source)
{
    std::vector<std::string> stages;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        const std::string stage = includedStage(line);
        if (!stage.empty())
            stages.push_back(stage);
    }
    return stages;
}

// On failure joined keeps the part built so far, so its text is complete only after true.
bool joinStages(const std::string& source, const std::string& mainName,
    const std::function<bool(const std::string& stage, std::string& text)>& readStage, StagedSource& joined,
    std::string& missing)
{
    joined.text.clear();
    joined.files = {mainName};
    std::istringstream lines(source);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string stage = includedStage(line);
        if (stage.empty()) {
            // getline reaches eof only on a last line without a line end, so the copy gains none.
            joined.text += line + (lines.eof() ? "" : "\n");
            continue;
        }
        std::string text;
        if (!readStage(stage, text)) {
            missing = stage;
            return false;
        }
        // Otherwise the "#line" that follows would be glued to the stage's last line and be no
        // directive.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        const int sourceString = static_cast<int>(joined.files.size());
        joined.files.push_back(stage);
        joined.text += lineDirective(source, 1, sourceString) + text + lineDirective(source, number + 1, 0);
    }
    return true;
}

std::string lineDirective(const std::string& source, int line, int sourceString)
{
    const int named = glslVersion(source) < 330 ? line - 1 : line;
    std::string directive = "#line " + std::to_string(named);
    if (sourceString >= 0)
        directive += " " + std::to_string(sourceString);
    return directive + "\n";
}

std::string withFileNames(const std::string& log, const std::vector<std::string>& files)
{
    std::string named;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        size_t digits = 0;
        while (digits < line.size() && isDigit(line[digits]))
            ++digits;
        const bool numbered =
            digits > 0 && digits < line.size() && (line[digits] == ':' || line[digits] == '(');
        const unsigned long index = numbered ? std::strtoul(line.c_str(), nullptr, 10) : 0;
        // With too large a number the line stays as it was; "3:12(5)" becomes files[3] followed by
        // ":12(5)".
        if (numbered && index < files.size())
            line = files[index] + line.substr(digits);
        named += line + (lines.eof() ? "" : "\n");
    }
    return named;
}
