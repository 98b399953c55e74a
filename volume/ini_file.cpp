/*
 * Looks up single values in a small text file beside the data file, and writes such values out as
 * text. Nothing is cached: each lookup reads and scans the file again from the top. Values are
 * trimmed, parsed whole and range-checked, and whatever fails becomes a default instead of an
 * error. Readers and writers share the section and key constants, so renaming one changes both
 * sides together but leaves files already written under the old name unmatched.
 */
#include "volume/ini_file.h"

#include "files/regular_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>

// A side file holds a few keys; anything near this size is not one.
static constexpr size_t maxIniBytes = 1u << 20;

// For all-blank text begin reaches end and the result is empty. The casts are needed because
// std::isspace is undefined for negative values, which bytes above 127 are where char is signed.
static std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

static bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The length check keeps a lone quote from counting as both ends. Blanks inside the quotes
// survive, since the caller trims before this runs.
static std::string unquoted(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string readIniString(const std::filesystem::path& file, const std::string& section,
    const std::string& key, const std::string& fallback)
{
    std::string content;
    std::string reason;
    if (!readRegularFile(file.string(), maxIniBytes, content, reason))
        return fallback;   // the side file is optional: whatever cannot be read is not there
    std::istringstream in(content);
    // Keys ahead of the first section header never match. A section may appear more than once; the
    // first matching key in file order wins.
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        // Trimming also drops the '\r' that std::getline leaves on lines ending in CRLF.
        std::string text = trimmed(line);
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            // For "[DatFile]" close is 8, so 7 characters are taken from position 1. A header
            // without ']' still ends the section before it.
            inSection = close != std::string::npos && sameName(trimmed(text.substr(1, close - 1)), section);
            continue;
        }
        // The first '=' splits the line, so a value may contain more of them. A key with nothing
        // after it returns an empty string, not the fallback.
        size_t equals = text.find('=');
        if (inSection && equals != std::string::npos && sameName(trimmed(text.substr(0, equals)), key))
            return unquoted(trimmed(text.substr(equals + 1)));
    }
    return fallback;
}

// Only the last extension is replaced: "scan.nii.gz" gives "scan.nii.ini". The file need not
// exist.
std::filesystem::path sideFilePath(const std::string& dataFile)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(dataFile, error);
    if (error)
        path = dataFile;
    return path.replace_extension(".ini");
}

// Spacing beyond these (in the scan's units, usually mm) is out of all proportion for a volume.
static constexpr float smallestSpacing = 1e-6f;
static constexpr float largestSpacing = 1e6f;

// Requires the number to fill the whole text, so "1.5mm" fails. spacing is overwritten even when
// the result is false, so callers must test the result before using it.
static bool usableSpacing(const std::string& value, float& spacing)
{
    // strtof sets errno on overflow but never clears it; an old ERANGE would reject a good value.
    errno = 0;
    char* end = nullptr;
    spacing = std::strtof(value.c_str(), &end);
    const bool whole = end == value.c_str() + value.size();
    return whole && errno != ERANGE && std::isfinite(spacing) && spacing >= smallestSpacing &&
        spacing <= largestSpacing;
}

float parseSpacing(const std::string& text)
{
    const std::string value = trimmed(text);
    float spacing = 1.0f;
    // The literal 1 is needed here because a rejected number, such as 0 or -2, is still sitting in
    // spacing.
    return !value.empty() && usableSpacing(value, spacing) ? spacing : 1.0f;
}

static const char* const spacingSection = "DatFile";
// In axis order: readVoxelSpacing and voxelSpacingText index these by 0, 1, 2 for x, y, z.
static const char* const spacingKeys[3] = {"oldDat Spacing X", "oldDat Spacing Y", "oldDat Spacing Z"};

// Adds at most one note for a path that is no regular file, else one for each bad key. A missing
// file passes the first test and then gives empty values, so it adds nothing.
static void noteUnusableSideFile(const std::filesystem::path& file, std::vector<std::string>& notes)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        notes.push_back("The side file '" + file.string() + "' is not a regular file: the spacing 1 x 1 x 1 is used.");
        return;
    }
    for (const char* key : spacingKeys) {
        const std::string value = trimmed(readIniString(file, spacingSection, key, ""));
        float spacing;
        // Empty means missing or left blank, which quietly stands for 1; only text that was given
        // and refused is reported. The note quotes at most 40 characters of it.
        if (!value.empty() && !usableSpacing(value, spacing))
            notes.push_back("The side file '" + file.string() + "' gives " + key + "=" + value.substr(0, 40) +
                ", not a number from 1e-06 to 1e+06: 1 is used.");
    }
}

VoxelSpacing readVoxelSpacing(const std::string& dataFile, std::vector<std::string>* notes)
{
    const std::filesystem::path file = sideFilePath(dataFile);
    auto axis = [&](int n) {
        return parseSpacing(readIniString(file, spacingSection, spacingKeys[n], "1.0"));
    };
    VoxelSpacing spacing;
    spacing.x = axis(0);
    spacing.y = axis(1);
    spacing.z = axis(2);
    // The notes come from a second pass over the file and do not affect the spacing returned.
    if (notes != nullptr)
        noteUnusableSideFile(file, *notes);
    return spacing;
}

// Read back as readVoxelSpacing and readScanFacts read them.
static float parsedAs(float, const char* text) { return std::strtof(text, nullptr); }
// The first argument only selects the overload, so that shortestText compares at the precision its
// number will be read back with.
static double parsedAs(double, const char* text) { return std::strtod(text, nullptr); }

// The shortest text that reads back to the same number: "1.2", not "1.20000005".
template <class Number> static std::string shortestText(Number number, int mostDigits)
{
    char value[32];
    // Nine significant digits always bring back a float and 17 a double, so the last try succeeds
    // for any finite number. 1.2f already stops at 6 digits, where %g drops the trailing zeros.
    for (int digits = 6; digits <= mostDigits; ++digits) {
        std::snprintf(value, sizeof value, "%.*g", digits, double(number));
        if (parsedAs(number, value) == number)
            break;
    }
    return value;
}

std::string voxelSpacingText(const VoxelSpacing& spacing)
{
    std::string text = std::string("[") + spacingSection + "]\n";
    const float values[3] = {spacing.x, spacing.y, spacing.z};
    for (int n = 0; n < 3; ++n)
        text += std::string(spacingKeys[n]) + "=" + shortestText(values[n], 9) + "\n";
    return text;
}

static const char* const scanSection = "Scan";
static const char* const axesKey = "Axes";
static const char* const patientAxes = "patient";
static const char* const obliqueKey = "Oblique Degrees";
// Low first: readScanFacts and scanFactsText rely on this order.
static const char* const windowKeys[2] = {"Window Low", "Window High"};

// A finite number, or NaN for anything else.
static double parseNumber(const std::string& text)
{
    const std::string value = trimmed(text);
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // The emptiness test matters: strtod consumes nothing from "", so end would equal the text's
    // end and a missing key would read as 0. A file with only "Window High=100" would then seem to
    // have a window from 0 to 100.
    const bool whole = !value.empty() && end == value.c_str() + value.size();
    return whole && errno != ERANGE && std::isfinite(number) ? number : std::nan("");
}

ScanFacts readScanFacts(const std::string& dataFile)
{
    const std::filesystem::path file = sideFilePath(dataFile);
    ScanFacts facts;
    facts.axesKnown = sameName(trimmed(readIniString(file, scanSection, axesKey, "")), patientAxes);
    const double oblique = parseNumber(readIniString(file, scanSection, obliqueKey, ""));
    // An angle counts only beside known axes. NaN fails both comparisons and ends as 0, like a
    // missing key.
    facts.obliqueDegrees = facts.axesKnown && oblique > 0.0 && oblique <= 90.0 ? oblique : 0.0;
    const double low = parseNumber(readIniString(file, scanSection, windowKeys[0], ""));
    const double high = parseNumber(readIniString(file, scanSection, windowKeys[1], ""));
    facts.windowKnown = high > low;   // false for NaN too
    if (facts.windowKnown) {
        facts.windowLow = low;
        facts.windowHigh = high;
    }
    return facts;
}

std::string scanFactsText(const ScanFacts& facts)
{
    if (!facts.axesKnown && !facts.windowKnown)
        return "";
    std::string text = std::string("[") + scanSection + "]\n";
    // The lines starting with ';' are for people; readIniString skips them.
    if (facts.axesKnown)
        text += std::string("; x from the patient's right to left, y from back to front, z from head to feet\n") +
            axesKey + "=" + patientAxes + "\n";
    // An angle of 0 is left out, since readScanFacts gives 0 for a missing key anyway.
    if (facts.axesKnown && facts.obliqueDegrees > 0.0)
        text += std::string("; the largest angle between a volume axis and its patient axis\n") + obliqueKey + "=" +
            shortestText(facts.obliqueDegrees, 17) + "\n";
    if (facts.windowKnown)
        text += std::string("; the scan's values that became 0 and 4095\n") + windowKeys[0] + "=" +
            shortestText(facts.windowLow, 17) + "\n" + windowKeys[1] + "=" + shortestText(facts.windowHigh, 17) +
            "\n";
    return text;
}
