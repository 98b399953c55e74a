/*
 * Reads the text header of an NRRD file line by line, refuses lines, key/value counts and data
 * file lists beyond set bounds, and works out where the data lie. checkNrrdHeaderText drives one
 * HeaderLines cursor; a LIST of data files goes on reading from that same cursor, so its names are
 * used up before the main loop resumes. The resulting offset and file names are what
 * checkNrrdAsciiData needs to count the spelled values against the number claimed. Refusals are
 * thrown as ImportError.
 */
#include "import/nrrd_checks.h"

#include "files/regular_file.h"
#include "import/scan.h"
#include "import/scan_checks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

constexpr size_t longestHeader = size_t(1) << 20;
constexpr size_t longestComment = size_t(1) << 16;

std::string inQuotes(const std::string& path) { return "'" + path + "'"; }

// Lines of the header up to its blank line, or of the whole file when it has none.
class HeaderLines {
public:
    explicit HeaderLines(const std::string& path)
        : path(path)
    {
        std::string reason;
        const int fd = openRegularFile(path, reason);
        if (fd < 0)
            throw ImportError(reason + ".");
        // Read a block at a time: most headers end in the first one.
        constexpr size_t block = size_t(1) << 16;
        size_t got = 0;
        // The search runs over the whole text each time, so a blank line whose two line ends fall
        // in different blocks is still found. A blank line ended by CR LF does not match, so
        // reading may go on to the file's end or the limit; next() still stops at that line.
        while (got < longestHeader && text.find("\n\n") == std::string::npos) {
            text.resize(got + block);
            const ssize_t n = ::pread(fd, &text[got], block, off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
            text.resize(got);
        }
        ::close(fd);
        text.resize(std::min(got, longestHeader));
    }

    // The next line without its end; false at the blank line or the end of the text.
    bool next(std::string& line)
    {
        if (position >= text.size())
            return false;
        size_t end = text.find('\n', position);
        // A last line without a line end is taken whole when the file ended there. When the text
        // was cut at the limit the line may go on, so it is refused.
        if (end == std::string::npos) {
            if (text.size() >= longestHeader)
                throw ImportError("The NRRD header of " + inQuotes(path) + " is longer than 1 MB.");
            end = text.size();
        }
        line = text.substr(position, end - position);
        // Steps over the line end, so after the blank line the position is the first byte of the
        // data. After a last line without an end it is one more than the text's size, which the
        // test at the top also takes as the end.
        position = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return !line.empty();
    }
    uint64_t offset() const { return position; }

private:
    std::string path;
    std::string text;
    size_t position = 0;
};

void checkLineLength(const std::string& path, const std::string& line)
{
    // Teem's error reports print a line as a C string and read past one cut by a NUL.
    if (line.find('\0') != std::string::npos)
        throw ImportError("The NRRD header of " + inQuotes(path) + " has a NUL byte in a line.");
    const size_t longest = line[0] == '#' ? longestComment : nrrdLongestLine;
    if (line.size() > longest)
        throw ImportError("The NRRD header of " + inQuotes(path) + " has a line of " + std::to_string(line.size()) +
            " characters (at most " + std::to_string(longest) + " are read): '" + line.substr(0, 40) + "...'.");
}

bool integerOf(const std::string& text, long& value)
{
    // strtol sets errno on overflow but does not clear it, so an old error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // Teem counts with int; a bound on each keeps their differences in range too.
    return !text.empty() && *end == '\0' && errno == 0 && value > -(1L << 30) && value < (1L << 30);
}

// "%d", "%3d" or "%03d", and no other '%' anywhere.
bool isNumberedPattern(const std::string& format)
{
    // The pattern becomes a printf format with a single int argument, so a second conversion would
    // read an argument that is not there. Only one width digit is taken: %12d fails because a 2
    // stands where the d must be.
    const size_t percent = format.find('%');
    if (percent == std::string::npos || format.find('%', percent + 1) != std::string::npos)
        return false;
    size_t i = percent + 1;
    if (i < format.size() && format[i] == '0')
        ++i;
    if (i < format.size() && format[i] >= '1' && format[i] <= '9')
        ++i;
    return i < format.size() && format[i] == 'd';
}

std::vector<std::string> wordsOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string fieldValue(const std::string& line, size_t colon)
{
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    return value;
}

bool isDataFileField(const std::string& key) { return key == "data file" || key == "datafile"; }

std::vector<std::string> dataFileNamesOf(const std::string& path, const std::string& value, HeaderLines& lines)
{
    const std::vector<std::string> words = wordsOf(value);
    if (!words.empty() && words[0] == "LIST") {
        std::vector<std::string> names;
        for (std::string line; lines.next(line);) {
            checkLineLength(path, line);
            if (names.size() == nrrdMostDataFiles)
                throw ImportError("The NRRD header of " + inQuotes(path) + " lists more than " +
                    std::to_string(nrrdMostDataFiles) + " data files.");
            names.push_back(line);
        }
        // Teem takes every line up to the file's end as a name: none may lie unread beyond.
        if (names.empty() || lines.offset() < fileBytes(path))
            throw ImportError("The LIST of data files in " + inQuotes(path) +
                " is empty or followed by more: it must name the files, one a line, up to the end of the header.");
        return names;
    }
    if (!words.empty() && words[0] == "SKIPLIST")
        throw ImportError("The data files of " + inQuotes(path) + " are given as a SKIPLIST, which is not read.");
    // Four or five words are a pattern with first, last, step and an optional fifth number, as in
    // "s%03d.raw 1 9 2". A % alone also leads there, to be refused when the numbers are missing. A
    // plain name must be one word.
    if (value.find('%') != std::string::npos || words.size() == 4 || words.size() == 5)
        return numberedDataFileNames(path, value);
    if (words.size() != 1)
        throw ImportError("The data file name '" + value + "' of " + inQuotes(path) + " holds blanks.");
    return {value};
}

}   // namespace

std::vector<std::string> numberedDataFileNames(const std::string& path, const std::string& value)
{
    const std::vector<std::string> words = wordsOf(value);
    long first = 0, last = 0, step = 0, subdim = 0;
    const bool numbers = (words.size() == 4 || words.size() == 5) && integerOf(words[1], first) &&
        integerOf(words[2], last) && integerOf(words[3], step) && (words.size() == 4 || integerOf(words[4], subdim));
    if (!numbers || !isNumberedPattern(words[0]))
        throw ImportError("The data file name '" + value.substr(0, 64) + "' of " + inQuotes(path) +
            " is not a numbered pattern (one %d, %Nd or %0Nd, then first, last and step).");
    // The quotient is one less than the number of names: 1 to 10 by 3 gives 9 / 3 = 3 and the
    // numbers 1, 4, 7 and 10, hence >= for the limit. The step is tested first because the
    // divisions need it to be non-zero.
    if (step == 0 || (last - first) / step < 0 || (last - first) / step >= long(nrrdMostDataFiles))
        throw ImportError("The numbered data files '" + value + "' of " + inQuotes(path) + " give no names or more than " +
            std::to_string(nrrdMostDataFiles) + ".");
    std::vector<std::string> names;
    for (long n = first; step > 0 ? n <= last : n >= last; n += step) {
        char name[nrrdLongestLine + 16];
        std::snprintf(name, sizeof name, words[0].c_str(), int(n));   // the format was checked above
        names.push_back(name);
    }
    return names;
}

NrrdHeaderText checkNrrdHeaderText(const std::string& path)
{
    HeaderLines lines(path);
    NrrdHeaderText header;
    size_t keyValues = 0;
    std::vector<std::string> names;
    for (std::string line; lines.next(line);) {
        checkLineLength(path, line);
        if (line[0] == '#')
            continue;
        // A key/value pair holds a colon too, so it is sorted out before the field test and its
        // text is not taken for a data file name.
        if (line.find(":=") != std::string::npos) {
            if (++keyValues > nrrdMostKeyValues)
                throw ImportError("The NRRD header of " + inQuotes(path) + " has more than " +
                    std::to_string(nrrdMostKeyValues) + " key/value pairs.");
            continue;
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos && isDataFileField(line.substr(0, colon)))
            names = dataFileNamesOf(path, fieldValue(line, colon), lines);
    }
    header.dataOffset = lines.offset();
    // The names are checked only after the whole header has passed, and what checkCompanionFile
    // returns is kept, not the name as written.
    for (const std::string& name : names)
        header.dataFiles.push_back(checkCompanionFile(path, name));
    return header;
}

namespace {

// Counts the values of ASCII data (words between blanks and commas) and their longest.
struct AsciiCount {
    uint64_t values = 0;
    size_t longest = 0;
    size_t current = 0;
    // current carries over from call to call, so a value split between two blocks counts once: "12
    // 3" and then "45" give 2 values, the longest of 3 characters.
    void add(const char* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '\f' || c == '\v') {
                current = 0;
                continue;
            }
            if (current++ == 0)
                ++values;
            longest = std::max(longest, current);
        }
    }
};

void countAscii(const std::string& file, uint64_t offset, AsciiCount& count)
{
    std::string reason;
    const int fd = openRegularFile(file, reason);
    if (fd < 0)
        throw ImportError(reason + ".");
    char block[1 << 16];
    for (off_t at = off_t(offset);;) {
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        count.add(block, size_t(n));
        at += n;
    }
    ::close(fd);
    count.current = 0;   // a value ends with its file
}

}   // namespace

void checkNrrdAsciiData(const std::string& path, const NrrdHeaderText& header, uint64_t claimedValues)
{
    AsciiCount count;
    // Without data files the values follow the header in the same file. Separate files are read
    // from their first byte and added up in one count.
    if (header.dataFiles.empty())
        countAscii(path, header.dataOffset, count);
    for (const std::string& file : header.dataFiles)
        countAscii(file, 0, count);
    if (count.longest > nrrdLongestAsciiValue)
        throw ImportError("The ASCII data of " + inQuotes(path) + " spell a value of " + std::to_string(count.longest) +
            " characters (at most " + std::to_string(nrrdLongestAsciiValue) + " are read).");
    // More values than claimed pass; only too few are refused.
    if (count.values < claimedValues)
        throw ImportError("The ASCII data of " + inQuotes(path) + " are cut short: they spell " +
            std::to_string(count.values) + " of the " + std::to_string(claimedValues) + " values its header claims.");
}
