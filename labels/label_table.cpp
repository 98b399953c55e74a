/*
 * Maps label numbers to colours and names, from a table file where there is one and from a
 * computed palette elsewhere. readColorTable loads the file and picks a reader by its ending:
 * readLut for the 768-byte binary form, TextTableReader for the text forms. Both fill a fresh
 * LabelTable through setColor and setName, and it replaces the caller's only when the whole file
 * was accepted. Lookups then go through colorOf and nameOf, where label 0 keeps the default colour
 * whatever the file says.
 */
#include "labels/label_table.h"

#include "files/regular_file.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

// Larger than any table of 65,536 labels with long names.
constexpr size_t largestTableBytes = 16u << 20;
constexpr size_t lutBytes = 768;

// Expects a hue from 0 up to but not including 1, and saturation and value from 0 to 1. The hue
// picks one of six sectors and f is the position inside it. Label 2 of the palette has hue 0.236,
// saturation 0.45 and value 1: h is 1.416, so sector 1 with f 0.416, giving q 0.813, value 1, p
// 0.55, or the bytes 207, 255, 140.
LabelColor fromHsv(double hue, double saturation, double value)
{
    const double h = hue * 6.0;
    const int sector = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1.0 - saturation), q = value * (1.0 - saturation * f),
                 t = value * (1.0 - saturation * (1.0 - f));
    const double rgb[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
    auto byte = [](double x) { return uint8_t(std::lround(x * 255.0)); };
    return {byte(rgb[sector][0]), byte(rgb[sector][1]), byte(rgb[sector][2]), 255};
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first, as the subtraction would wrap around for a text shorter than the
    // ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One line of a text table, split into fields; a quoted field keeps its spaces.
struct TableLine {
    int number = 0;
    std::vector<std::string> fields;
    bool hasQuoted = false;
};

bool splitLine(const std::string& text, TableLine& line)
{
    size_t i = 0;
    while (i < text.size()) {
        // Skipping the carriage return lets files with Windows line ends read the same.
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
            ++i;
            continue;
        }
        // An empty pair of quotes still makes a field, an empty one, so the field count stays
        // right.
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos)
                return false;
            line.fields.push_back(text.substr(i + 1, close - i - 1));
            line.hasQuoted = true;
            i = close + 1;
            continue;
        }
        // A quote also ends a plain field: ab"c d" gives the two fields ab and c d.
        const size_t end = text.find_first_of(" \t\r\"", i);
        line.fields.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? text.size() : end;
    }
    return true;
}

// Whole numbers only: "12", not "12abc", "1e3" or " 12".
bool wholeNumber(const std::string& field, int64_t low, int64_t high, int64_t& value)
{
    // Twelve characters cannot overflow a long long, so strtoll needs no errno check.
    if (field.empty() || field.size() > 12)
        return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(field.c_str(), &end, 10);
    // Parsing must have reached the end of the field; value is left untouched on failure.
    if (*end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

bool fraction(const std::string& field, double& value)
{
    if (field.empty() || field.size() > 32)
        return false;
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    // value is already written when this fails, so a caller may use it only after true.
    return *end == '\0' && std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

enum class TextKind { itkSnap, colorTable, names };

// Reads one text table into the LabelTable it was given. It keeps references to the path, table
// and reason, so it must not outlive them.
class TextTableReader {
public:
    TextTableReader(const std::string& path, LabelTable& table, std::string& reason, bool namesOnly = false)
        : path(path), table(table), reason(reason), namesOnly(namesOnly)
    {
    }

    bool read(const std::string& content)
    {
        std::vector<TableLine> lines;
        if (!dataLines(content, lines))
            return false;
        if (lines.empty())
            return refuse(0, "lists no label");
        // The first data line decides the kind for the whole file, and later lines of another
        // shape are refused.
        kind = namesOnly ? TextKind::names : kindOf(lines.front());
        for (const TableLine& line : lines)
            if (!readLine(line))
                return false;
        // When no label but 0 has an opacity above zero, the stored colours would all be
        // invisible, so they are set again as opaque. A single nonzero opacity on such a label
        // keeps the file's values.
        if (kind == TextKind::colorTable && allAlphasZero)
            for (const auto& [label, color] : colorTableColors)
                table.setColor(label, {color.r, color.g, color.b, 255});
        return true;
    }

private:
    // Returns false so that callers can return it directly; line number 0 means the complaint is
    // about the whole file.
    bool refuse(int lineNumber, const std::string& why)
    {
        reason = quoted(path) + (lineNumber > 0 ? " line " + std::to_string(lineNumber) : std::string())
            + " is not a colour table: " + why;
        return false;
    }

    bool dataLines(const std::string& content, std::vector<TableLine>& lines)
    {
        std::istringstream in(content);
        int number = 0;
        for (std::string text; std::getline(in, text);) {
            ++number;
            // A NUL would end the text early for strtoll and strtod, which could then accept a
            // field with anything behind it.
            if (text.find('\0') != std::string::npos)
                return refuse(number, "it holds a NUL byte");
            TableLine line;
            line.number = number;
            if (!splitLine(text, line))
                return refuse(number, "a quote is not closed");
            // Blank lines and comments are dropped here, so readLine can rely on a first field. If
            // that field is an empty quoted one, [0] gives the terminator and the line stays, to
            // be refused as no label number.
            if (!line.fields.empty() && line.fields.front()[0] != '#')
                lines.push_back(std::move(line));
        }
        return true;
    }

    // A quote outweighs the field count: 1 255 0 0 1 1 1 "Liver" is itkSnap, 1 Liver 255 0 0 255
    // is colorTable and 1 Liver is names.
    static TextKind kindOf(const TableLine& line)
    {
        if (line.hasQuoted)
            return TextKind::itkSnap;
        return line.fields.size() >= 6 ? TextKind::colorTable : TextKind::names;
    }

    bool readLine(const TableLine& line)
    {
        const std::vector<std::string>& f = line.fields;
        int64_t label = 0;
        if (!wholeNumber(f[0], 0, largestLabel, label))
            return refuse(line.number, "'" + f[0] + "' is not a label number from 0 to 65535");
        if (kind == TextKind::itkSnap)
            return itkSnapLine(line, label);
        if (kind == TextKind::colorTable)
            return colorTableLine(line, label);
        // With namesOnly, a line of six or more fields is accepted too, and its colours are
        // ignored. The name is the second field alone.
        if (f.size() < 2 || (f.size() >= 6 && !namesOnly))
            return refuse(line.number, "expected \"index name\"");
        table.setName(label, f[1]);
        return true;
    }

    // Reads three neighbouring fields from index first and sets full opacity, which both callers
    // then replace with their own.
    bool channels(const TableLine& line, size_t first, LabelColor& color)
    {
        int64_t rgb[3];
        for (int c = 0; c < 3; ++c)
            if (!wholeNumber(line.fields[first + c], 0, 255, rgb[c]))
                return refuse(line.number, "'" + line.fields[first + c] + "' is not a colour from 0 to 255");
        color = {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]), 255};
        return true;
    }

    bool itkSnapLine(const TableLine& line, int64_t label)
    {
        const std::vector<std::string>& f = line.fields;
        if (f.size() != 8 || !line.hasQuoted)
            return refuse(line.number, "expected IDX R G B A VIS MSH \"LABEL\"");
        LabelColor color;
        if (!channels(line, 1, color))
            return false;
        double alpha = 0.0;
        int64_t visible = 0, mesh = 0;
        if (!fraction(f[4], alpha))
            return refuse(line.number, "'" + f[4] + "' is not an opacity from 0 to 1");
        if (!wholeNumber(f[5], 0, 1, visible) || !wholeNumber(f[6], 0, 1, mesh))
            return refuse(line.number, "VIS and MSH are 0 or 1");
        // A hidden label gets opacity 0 whatever its alpha; a visible one at 0.5 gets 128.
        color.a = visible ? uint8_t(std::lround(alpha * 255.0)) : 0;
        table.setColor(label, color);
        table.setName(label, f[7]);
        return true;
    }

    bool colorTableLine(const TableLine& line, int64_t label)
    {
        const std::vector<std::string>& f = line.fields;
        if (f.size() != 6)
            return refuse(line.number, "expected \"index name R G B A\"");
        LabelColor color;
        int64_t alpha = 0;
        if (!channels(line, 2, color))
            return false;
        if (!wholeNumber(f[5], 0, 255, alpha))
            return refuse(line.number, "'" + f[5] + "' is not an opacity from 0 to 255");
        color.a = uint8_t(alpha);
        // Label 0 does not count, since colorOf never uses its entry.
        if (label != 0 && alpha != 0)
            allAlphasZero = false;
        // Kept so that read can set the colours again once all the opacities are known; a repeated
        // label keeps its last colour.
        colorTableColors[label] = color;
        table.setColor(label, color);
        table.setName(label, f[1]);
        return true;
    }

    const std::string& path;
    LabelTable& table;
    std::string& reason;
    const bool namesOnly;
    TextKind kind = TextKind::names;
    bool allAlphasZero = true;
    std::map<int64_t, LabelColor> colorTableColors;
};

bool readLut(const std::string& path, const std::string& content, LabelTable& table, std::string& reason)
{
    if (content.size() != lutBytes) {
        reason = quoted(path) + " holds " + std::to_string(content.size())
            + " bytes, not the 768 of a colour table (256 red, then 256 green, then 256 blue)";
        return false;
    }
    // The three channels lie one after another, so label 5 takes bytes 5, 261 and 517. The casts
    // keep bytes above 127 positive where char is signed.
    for (int i = 0; i < 256; ++i)
        table.setColor(i, {uint8_t(content[i]), uint8_t(content[256 + i]), uint8_t(content[512 + i]), 255});
    // The caller has checked that path ends in .lut, so four characters can be cut: brain.lut
    // looks for brain.txt.
    const std::string names = path.substr(0, path.size() - 4) + ".txt";
    if (!isRegularFile(names))
        return true;
    std::string text;
    // The names file is optional, but one that is there and cannot be read or parsed fails the
    // whole load.
    if (!readRegularFile(names, largestTableBytes, text, reason))
        return false;
    return TextTableReader(names, table, reason, true).read(text);
}

}   // namespace

LabelColor paletteColor(int64_t label)
{
    if (label == 0)
        return {};
    // Negative labels (a signed scan's) too: every label number as one of 0..65535.
    const int64_t n = (label % 65536 + 65536) % 65536;
    // Steps of this fraction put neighbouring labels far apart on the colour wheel: labels 1, 2
    // and 3 get hues 0.618, 0.236 and 0.854.
    const double goldenFraction = 0.6180339887498949;
    const double hue = std::fmod(double(n) * goldenFraction, 1.0);
    const int level = int(n % 3);
    // Saturation and value also cycle with the label modulo 3: 0.95 and 0.85, then 0.70 and 0.70,
    // then 0.45 and 1.0.
    return fromHsv(hue, 0.95 - 0.25 * level, 1.0 - 0.15 * ((level + 1) % 3));
}

LabelColor LabelTable::colorOf(int64_t label) const
{
    if (label == 0)
        return {};
    const auto entry = entries.find(label);
    // An entry made by setName alone has a name but no colour of its own, so the palette still
    // applies.
    return entry != entries.end() && entry->second.colored ? entry->second.color : paletteColor(label);
}

// An empty result means either no entry or an entry without a name.
std::string LabelTable::nameOf(int64_t label) const
{
    const auto entry = entries.find(label);
    return entry != entries.end() ? entry->second.name : std::string();
}

// Adds the entry if needed and leaves a name already there alone, so colours and names may come in
// either order.
void LabelTable::setColor(int64_t label, LabelColor color)
{
    Entry& entry = entries[label];
    entry.color = color;
    entry.colored = true;
}

void LabelTable::setName(int64_t label, const std::string& name) { entries[label].name = name; }

bool readColorTable(const std::string& path, LabelTable& table, std::string& reason)
{
    std::string content;
    if (!readRegularFile(path, largestTableBytes, content, reason))
        return false;
    // Filled apart from the caller's table, so a file refused halfway leaves that one as it was.
    LabelTable read;
    const bool ok = endsWith(path, ".lut") ? readLut(path, content, read, reason)
                                           : TextTableReader(path, read, reason).read(content);
    if (ok)
        table = std::move(read);
    return ok;
}

std::string colorTableBeside(const std::string& scanPath)
{
    // Only the .gz is dropped: scan.nii.gz looks for scan.nii.lut.
    const std::string stem = endsWith(scanPath, ".gz") ? scanPath.substr(0, scanPath.size() - 3) : scanPath;
    const std::string table = stem + ".lut";
    return isRegularFile(table) ? table : std::string();
}
