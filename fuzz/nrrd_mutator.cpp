// Structure-aware mutation of NRRD headers: a field line's value replaced by one that changes
// the reading (types, encodings, sizes, spaces, directions, data files, skips), a line
// repeated, dropped or moved, a field added; else libFuzzer's own mutation of the bytes.
#include "fuzz/structure_mutation.h"

namespace {

// Names for the line that case 1 adds. valueFor knows some of them by this exact spelling; the
// others, such as sizes or byte skip, get plain numbers.
const char* const fields[] = {"type", "dimension", "sizes", "encoding", "endian", "space", "space directions",
    "space origin", "kinds", "spacings", "data file", "byte skip", "line skip", "axis mins", "axis maxs",
    "centers", "measurement frame", "space dimension", "old min", "old max", "block size", "content"};

// The comparison is exact and case-sensitive. In case 0 the name comes from the input, so a field
// spelled "Type", or an unknown one, falls through to the one to four numbers at the end.
std::string valueFor(const std::string& field, Mutation& m)
{
    static const char* const types[] = {"uchar", "signed char", "short", "ushort", "int", "uint", "longlong",
        "ulonglong", "float", "double", "block", "int8", "uint64"};
    static const char* const encodings[] = {"raw", "ascii", "text", "txt", "hex", "gzip", "gz", "bzip2", "bz2", "zrl"};
    static const char* const spaces[] = {"left-posterior-superior", "RAS", "LAS", "scanner-xyz", "3D-right-handed",
        "right-anterior-superior-time", "nonsense"};
    static const char* const kinds[] = {"domain", "space", "list", "3-vector", "RGB-color", "complex", "none", "???"};
    if (field == "type")
        return types[m.below(std::size(types))];
    if (field == "encoding")
        return encodings[m.below(std::size(encodings))];
    if (field == "endian")
        return m.chance(2) ? "little" : "big";
    if (field == "space")
        return spaces[m.below(std::size(spaces))];
    // below(5) gives 0 to 4, hence one to five words; the count is drawn once, before the loop.
    // Centers take their words from the kinds table too.
    if (field == "kinds" || field == "centers") {
        std::string value;
        for (size_t i = 0, n = 1 + m.below(5); i < n; ++i)
            value += std::string(i ? " " : "") + kinds[m.below(std::size(kinds))];
        return value;
    }
    if (field == "space directions" || field == "space origin" || field == "measurement frame") {
        std::string value;
        for (size_t i = 0, n = 1 + m.below(4); i < n; ++i)
            value += m.chance(6) ? " none" : " (" + m.numberText() + "," + m.numberText() + "," + m.numberText() + ")";
        return value;
    }
    if (field == "data file") {
        static const char* const names[] = {"data.raw", "../data.raw", "/dev/zero", "sub", "data%d.raw 1 3 1",
            "LIST", "SKIPLIST 1", "data%s.raw 1 2 1", "data.raw 1 2"};
        return names[m.below(std::size(names))];
    }
    std::string value;
    for (size_t i = 0, n = 1 + m.below(4); i < n; ++i)
        value += std::string(i ? " " : "") + m.numberText();
    return value;
}

}   // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    Mutation m(seed);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Position of the line end that closes the last header line; the second "\n" is the blank line
    // before the data. A header with CR LF line ends has no such pair in it.
    const size_t headerEnd = text.find("\n\n");
    if (text.compare(0, 4, "NRRD") != 0 || headerEnd == std::string::npos || m.chance(5))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<std::string> lines;
    // In "NRRD0004\ntype: int\n\nDATA" headerEnd is 18: the lines start at 0 and 9, then start
    // becomes 19 and the loop ends with two lines. find cannot fail here, as there is a line end
    // at headerEnd itself.
    for (size_t start = 0; start <= headerEnd;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // With the magic line alone, pick would be 1 and lie past the end.
    if (lines.size() < 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    const std::string rest = text.substr(headerEnd + 2);
    const size_t pick = 1 + m.below(lines.size() - 1);   // never the magic line
    switch (m.below(5)) {
    case 0: {   // a new value for a field
        const size_t colon = lines[pick].find(':');
        // Lines without a colon and "key:=value" pairs are not fields, so they stay as they are.
        if (colon != std::string::npos && lines[pick].find(":=") == std::string::npos)
            lines[pick] = lines[pick].substr(0, colon) + ": " + valueFor(lines[pick].substr(0, colon), m);
        break;
    }
    case 1: {   // a field added
        const std::string field = fields[m.below(std::size(fields))];
        lines.insert(lines.begin() + long(pick), field + ": " + valueFor(field, m));
        break;
    }
    case 2:
        // The argument refers into the vector that is growing; the standard library's insert
        // allows for that.
        lines.insert(lines.begin() + long(pick), lines[pick]);
        break;
    case 3:
        if (lines.size() > 2)
            lines.erase(lines.begin() + long(pick));
        break;
    default:
        std::swap(lines[pick], lines[1 + m.below(lines.size() - 1)]);
        break;
    }
    std::string mutated;
    for (const std::string& line : lines)
        mutated += line + "\n";
    // Each line already has its own line end, so one more restores the blank line that separates
    // header and data.
    mutated += "\n" + rest;
    return storeMutated(mutated, data, maxSize);
}
