#include "volume/ini_file.h"

#include "files/regular_file.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>

// A side file holds a few keys; anything near this size is not one.
static constexpr size_t maxIniBytes = 1u << 20;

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
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        std::string text = trimmed(line);
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            inSection = close != std::string::npos && sameName(trimmed(text.substr(1, close - 1)), section);
            continue;
        }
        size_t equals = text.find('=');
        if (inSection && equals != std::string::npos && sameName(trimmed(text.substr(0, equals)), key))
            return unquoted(trimmed(text.substr(equals + 1)));
    }
    return fallback;
}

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

static bool usableSpacing(const std::string& value, float& spacing)
{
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
    return !value.empty() && usableSpacing(value, spacing) ? spacing : 1.0f;
}

static const char* const spacingSection = "DatFile";
static const char* const spacingKeys[3] = {"oldDat Spacing X", "oldDat Spacing Y", "oldDat Spacing Z"};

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
    if (notes != nullptr)
        noteUnusableSideFile(file, *notes);
    return spacing;
}

// Read back as readVoxelSpacing and readScanFacts read them.
static float parsedAs(float, const char* text) { return std::strtof(text, nullptr); }
static double parsedAs(double, const char* text) { return std::strtod(text, nullptr); }

// The shortest text that reads back to the same number: "1.2", not "1.20000005".
template <class Number> static std::string shortestText(Number number, int mostDigits)
{
    char value[32];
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
static const char* const windowKeys[2] = {"Window Low", "Window High"};

// A finite number, or NaN for anything else.
static double parseNumber(const std::string& text)
{
    const std::string value = trimmed(text);
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    const bool whole = !value.empty() && end == value.c_str() + value.size();
    return whole && errno != ERANGE && std::isfinite(number) ? number : std::nan("");
}

// Where a scan's voxels lie, keys of the same section: the file's sizes and which file axis each
// volume axis shows ("-i j -k"), then the file's placement of its voxels.
static const char* const fileSizeKey = "File Size";
static const char* const fileAxesKey = "File Axes";
static const char* const systemKey = "System";
static const char* const originKey = "Origin";
static const char* const axisKeys[3] = {"Axis I", "Axis J", "Axis K"};

// Three numbers apart by blanks; false unless there are three finite ones and nothing else.
static bool parseTriple(const std::string& text, std::array<double, 3>& numbers)
{
    std::istringstream in(text);
    std::string word;
    for (double& number : numbers) {
        if (!(in >> word))
            return false;
        number = parseNumber(word);
        if (std::isnan(number))
            return false;
    }
    return !(in >> word);
}

static bool parseFileAxes(const std::string& text, AxisOrder& order)
{
    std::istringstream in(text);
    std::string word;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(in >> word))
            return false;
        order.reversed[axis] = word.size() == 2 && word[0] == '-';
        const char name = word.back();
        if (word.size() != (order.reversed[axis] ? 2u : 1u) || name < 'i' || name > 'k')
            return false;
        order.fileAxis[axis] = name - 'i';
    }
    return !(in >> word);   // that they are three different axes is fitsVolume's
}

// None (fileSize 0) unless every key is there and sound.
static ScanGeometry readScanGeometry(const std::filesystem::path& file)
{
    const auto value = [&file](const char* key) { return readIniString(file, scanSection, key, ""); };
    ScanGeometry geometry;
    std::array<double, 3> size{};
    const std::string system = trimmed(value(systemKey));
    bool sound = parseTriple(value(fileSizeKey), size) && parseFileAxes(value(fileAxesKey), geometry.order) &&
        !system.empty() && system.find_first_of(" \t") == std::string::npos &&
        parseTriple(value(originKey), geometry.placement.origin);
    for (int axis = 0; axis < 3; ++axis) {
        sound = sound && parseTriple(value(axisKeys[axis]), geometry.placement.axes[axis]) && size[axis] >= 1 &&
            size[axis] <= 65535 && size[axis] == std::floor(size[axis]);
        geometry.fileSize[axis] = sound ? int64_t(size[axis]) : 0;
    }
    if (!sound)
        return ScanGeometry();
    geometry.placement.system = system;
    return geometry;
}

static std::string tripleText(const std::array<double, 3>& numbers)
{
    return shortestText(numbers[0], 17) + " " + shortestText(numbers[1], 17) + " " + shortestText(numbers[2], 17);
}

static std::string scanGeometryText(const ScanGeometry& geometry)
{
    if (!geometry.known() || !geometry.placement.known())
        return "";
    const ScanGeometry& g = geometry;
    std::string axes;
    for (int axis = 0; axis < 3; ++axis)
        axes += std::string(axis > 0 ? " " : "") + (g.order.reversed[axis] ? "-" : "") + "ijk"[g.order.fileAxis[axis]];
    std::string text = std::string("; where the voxels lie: the file's sizes and axes, and millimetres of voxel i, j, k = ") +
        "Origin + i Axis I + j Axis J + k Axis K in System\n" + fileSizeKey + "=" +
        tripleText({double(g.fileSize[0]), double(g.fileSize[1]), double(g.fileSize[2])}) + "\n" + fileAxesKey + "=" +
        axes + "\n" + systemKey + "=" + g.placement.system + "\n" + originKey + "=" + tripleText(g.placement.origin) +
        "\n";
    for (int axis = 0; axis < 3; ++axis)
        text += std::string(axisKeys[axis]) + "=" + tripleText(g.placement.axes[axis]) + "\n";
    return text;
}

ScanFacts readScanFacts(const std::string& dataFile)
{
    const std::filesystem::path file = sideFilePath(dataFile);
    ScanFacts facts;
    facts.axesKnown = sameName(trimmed(readIniString(file, scanSection, axesKey, "")), patientAxes);
    const double oblique = parseNumber(readIniString(file, scanSection, obliqueKey, ""));
    facts.obliqueDegrees = facts.axesKnown && oblique > 0.0 && oblique <= 90.0 ? oblique : 0.0;
    const double low = parseNumber(readIniString(file, scanSection, windowKeys[0], ""));
    const double high = parseNumber(readIniString(file, scanSection, windowKeys[1], ""));
    facts.windowKnown = high > low;   // false for NaN too
    if (facts.windowKnown) {
        facts.windowLow = low;
        facts.windowHigh = high;
    }
    facts.geometry = readScanGeometry(file);
    return facts;
}

std::string scanFactsText(const ScanFacts& facts)
{
    const std::string geometry = scanGeometryText(facts.geometry);
    if (!facts.axesKnown && !facts.windowKnown && geometry.empty())
        return "";
    std::string text = std::string("[") + scanSection + "]\n";
    if (facts.axesKnown)
        text += std::string("; x from the patient's right to left, y from back to front, z from head to feet\n") +
            axesKey + "=" + patientAxes + "\n";
    if (facts.axesKnown && facts.obliqueDegrees > 0.0)
        text += std::string("; the largest angle between a volume axis and its patient axis\n") + obliqueKey + "=" +
            shortestText(facts.obliqueDegrees, 17) + "\n";
    if (facts.windowKnown)
        text += std::string("; the scan's values that became 0 and 4095\n") + windowKeys[0] + "=" +
            shortestText(facts.windowLow, 17) + "\n" + windowKeys[1] + "=" + shortestText(facts.windowHigh, 17) +
            "\n";
    return text + geometry;
}
