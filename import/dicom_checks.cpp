/*
 * Walks the bytes of a DICOM file and refuses what GDCM asserts on or what cannot become a scalar
 * volume. checkDicomBytes tests the signature, then lets ElementWalker step through the elements
 * and collect the image's values in ImageFacts. The check functions after it look at those facts
 * alone, apart from the JPEG 2000 decoding, which goes back to the bytes. A refusal is an
 * ImportError that names the file. Beside this, the folder functions list candidate files and look
 * for the signature without reading whole files.
 */
#include "import/dicom_checks.h"

#include "files/regular_file.h"
#include "import/scan.h"
#include "import/jpeg2000_check.h"
#include "import/scan_checks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t preambleBytes = 128;
// 512 * 2^20 = 536870912 bytes, the most that checkDicomFile reads into memory.
constexpr size_t largestSliceFile = size_t(512) << 20;
// Bounds the recursion from walkDataSet through walkValue and walkSequence, so a deeply nested
// file cannot use up the stack.
constexpr int deepestSequence = 16;
// A length with this value means that a delimiter element marks the end, not a byte count.
constexpr uint32_t undefinedLength = 0xffffffff;

// Tags are held as group << 16 | element, so tag >> 16 gives the group, and comparing two tags as
// numbers gives the order they must keep in a data set.
constexpr uint32_t itemTag = 0xfffee000;
constexpr uint32_t itemEndTag = 0xfffee00d;
constexpr uint32_t sequenceEndTag = 0xfffee0dd;
constexpr uint32_t pixelDataTag = 0x7fe00010;

// Only these three are told apart. Any other syntax, the compressed ones included, is walked as
// explicit little endian.
const char* const implicitLittle = "1.2.840.10008.1.2";
const char* const explicitBig = "1.2.840.10008.1.2.2";
const char* const deflated = "1.2.840.10008.1.2.1.99";

bool isKnownVr(const char* vr)
{
    static const char* const known[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT",
        "OB", "OD", "OF", "OL", "OV", "OW", "PN", "SH", "SL", "SQ", "SS", "ST", "SV", "TM", "UC", "UI", "UL",
        "UN", "UR", "US", "UT", "UV"};
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return std::memcmp(k, vr, 2) == 0; });
}

// These representations have two reserved bytes and a 32-bit length after the letters, so their
// value starts at byte 12 of the element; the others have a 16-bit length and their value starts
// at byte 8.
bool hasLongLength(const char* vr)
{
    static const char* const long4[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
    return std::any_of(std::begin(long4), std::end(long4), [&](const char* k) { return std::memcmp(k, vr, 2) == 0; });
}

// The value representations of the image's elements that GDCM reads as typed attributes and
// asserts on when a file gives another (UN, unknown, is taken as the dictionary's).
const char* expectedVr(uint32_t tag)
{
    switch (tag) {
    case 0x00020000:
        return "UL";
    case 0x00020001: case 0x00020102:
        return "OB";
    case 0x00020002: case 0x00020003: case 0x00020010: case 0x00020012: case 0x00020100:
        return "UI";
    case 0x00020013:
        return "SH";
    case 0x00020016:
        return "AE";
    case 0x00280002: case 0x00280006: case 0x00280010: case 0x00280011: case 0x00280100:
    case 0x00280101: case 0x00280102: case 0x00280103:
        return "US";
    case 0x00280030: case 0x00200032: case 0x00200037: case 0x00281050: case 0x00281051:
    case 0x00281052: case 0x00281053: case 0x00180050: case 0x00180088: case 0x00181164:
    case 0x00182010: case 0x30020011:
        return "DS";
    case 0x00280008: case 0x00280034: case 0x00200013:
        return "IS";
    case 0x00280004: case 0x00080060:
        return "CS";
    case 0x0020000d: case 0x0020000e: case 0x00080016: case 0x00080018:
        return "UI";
    default:
        return nullptr;
    }
}

std::string tagText(uint32_t tag)
{
    char text[16];
    std::snprintf(text, sizeof text, "(%04x,%04x)", unsigned(tag >> 16), unsigned(tag & 0xffff));
    return text;
}

std::string trimmedValue(const unsigned char* value, size_t length)
{
    std::string text(reinterpret_cast<const char*>(value), length);
    // DICOM pads values to an even length with a space or a zero byte: "512 " becomes "512".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// What the top level of the data set says about the image.
struct ImageFacts {
    // -1 says that the element is absent. A 16-bit value lies in 0..65535 and cannot be confused
    // with it.
    int rows = -1, columns = -1, bitsAllocated = -1, bitsStored = -1, highBit = -1;
    int samplesPerPixel = -1, pixelRepresentation = -1;
    std::string frames;
    std::string position, orientation, pixelSpacing, slope, intercept;
    std::string photometric;
    std::string recognitionCode;   // (0008,0010) of ACR-NEMA files, retired
    int paletteParts = 0;   // descriptors and data of red, green and blue: 6 for a whole palette
    bool hasPixels = false;
    bool encapsulated = false;
    uint64_t pixelBytes = 0;
    std::string transferSyntax;
    std::string firstFragment;   // the first fragment of compressed pixel data (at most 64 bytes)
    std::vector<std::pair<size_t, size_t>> fragments;   // where each fragment's bytes are, and how many
};

struct Element {
    uint32_t tag = 0;
    char vr[3] = "";
    uint32_t length = 0;
    size_t value = 0;   // offset of the value
};

// Recursive descent over the elements: walkDataSet reads headers, walkValue picks the way past
// each value, and walkSequence calls walkDataSet again for its items. Each takes the end of its
// enclosing part and returns the position after what it read. The byte readers do no bounds check
// themselves: need has to cover a header and checkLength a value before they are read. The walker
// refers to the caller's path and bytes, which must outlive it.
class ElementWalker {
public:
    ElementWalker(const std::string& path, const std::string& bytes)
        : path(path)
        , data(reinterpret_cast<const unsigned char*>(bytes.data()))
        , size(bytes.size())
    {
    }

    ImageFacts walk()
    {
        size_t position = walkMetaInformation(preambleBytes + 4);
        walkDataSet(position, size, 0, true, false);
        return facts;
    }

private:
    const std::string& path;
    const unsigned char* data;
    size_t size;
    bool explicitVr = true;
    bool bigEndian = false;
    std::string transferSyntax;
    ImageFacts facts;

    [[noreturn]] void refuse(const std::string& fault) const
    {
        throw ImportError("The DICOM file '" + path + "' " + fault + ".");
    }

    uint16_t u16(size_t at, bool big) const
    {
        return big ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at] | data[at + 1] << 8);
    }
    uint32_t u32(size_t at, bool big) const
    {
        return big ? uint32_t(u16(at, true)) << 16 | u16(at + 2, true) : u16(at, false) | uint32_t(u16(at + 2, false)) << 16;
    }
    uint32_t tagAt(size_t at, bool big) const { return uint32_t(u16(at, big)) << 16 | u16(at + 2, big); }

    void need(size_t at, size_t count, size_t end) const
    {
        // Comparing at first keeps the unsigned end - at from wrapping below zero; a sum at +
        // count could overflow.
        if (at > end || end - at < count)
            refuse("ends inside an element at byte " + std::to_string(at));
    }

    Element readExplicit(size_t at, size_t end, bool big) const
    {
        // Both header forms have at least 8 bytes; the 4 more of the long form are asked for once
        // the representation is known.
        need(at, 8, end);
        Element e;
        e.tag = tagAt(at, big);
        std::memcpy(e.vr, data + at + 4, 2);
        if (!isKnownVr(e.vr))
            refuse("gives element " + tagText(e.tag) + " an unknown value representation");
        if (e.tag == pixelDataTag && std::memcmp(e.vr, "OB", 2) != 0 && std::memcmp(e.vr, "OW", 2) != 0 &&
            std::memcmp(e.vr, "UN", 2) != 0)
            refuse("gives its pixel data the value representation " + std::string(e.vr, 2) + " instead of OB or OW");
        if (const char* expected = expectedVr(e.tag); expected != nullptr && std::memcmp(e.vr, "UN", 2) != 0 &&
            std::memcmp(e.vr, expected, 2) != 0)
            refuse("gives element " + tagText(e.tag) + " the value representation " + std::string(e.vr, 2) +
                " instead of " + expected);
        if (hasLongLength(e.vr)) {
            need(at, 12, end);
            e.length = u32(at + 8, big);
            e.value = at + 12;
        } else {
            e.length = u16(at + 6, big);
            e.value = at + 8;
        }
        return e;
    }

    Element readImplicit(size_t at, size_t end) const
    {
        // Leaves vr empty. Item and delimiter tags are read this way in explicit data sets too,
        // since they carry a 32-bit length right after the tag.
        need(at, 8, end);
        Element e;
        e.tag = tagAt(at, bigEndian);
        e.length = u32(at + 4, bigEndian);
        e.value = at + 8;
        return e;
    }

    void checkLength(const Element& e, size_t end) const
    {
        // An undefined length passes; the caller has to deal with it. Subtracting from end avoids
        // the overflow that value + length could have, and the first comparison keeps the
        // difference from wrapping.
        if (e.length != undefinedLength && (e.value > end || e.length > end - e.value))
            refuse("claims " + std::to_string(e.length) + " bytes for element " + tagText(e.tag) + ", but only " +
                std::to_string(end - std::min(end, e.value)) + " remain");
    }

    size_t walkMetaInformation(size_t position)
    {
        size_t metaEnd = 0;
        uint32_t previous = 0;
        // File meta information is explicit little endian whatever the data set uses, hence the
        // fixed false. The loop ends at the first group other than 0002.
        while (position + 8 <= size && u16(position, false) == 0x0002) {
            const Element e = readExplicit(position, size, false);
            checkLength(e, size);
            // Tags have to rise strictly, which also refuses a tag given twice; previous is 0 only
            // before the first element.
            if (e.length == undefinedLength || (previous != 0 && e.tag <= previous) || std::memcmp(e.vr, "SQ", 2) == 0)
                refuse("has damaged file meta information at " + tagText(e.tag));
            previous = e.tag;
            if (e.tag == 0x00020000) {
                if (e.length != 4)
                    refuse("gives its file meta information a length of the wrong size");
                // The group length counts the bytes after its own value: with the value at byte
                // 140 and a length of 100 the meta information ends at 140 + 4 + 100 = 244.
                metaEnd = e.value + 4 + u32(e.value, false);
            }
            if (e.tag == 0x00020010)
                transferSyntax = trimmedValue(data + e.value, e.length);
            position = e.value + e.length;
        }
        if (metaEnd != 0 && metaEnd != position)
            refuse("has file meta information whose length does not match its elements");
        // Has to come before walkDataSet, whose readElement goes by explicitVr and bigEndian.
        chooseEncoding();
        facts.transferSyntax = transferSyntax;
        return position;
    }

    void chooseEncoding()
    {
        if (transferSyntax.empty())
            refuse("names no transfer syntax");
        if (transferSyntax == deflated)
            refuse("holds a deflated data set, which is not read");
        explicitVr = transferSyntax != implicitLittle;
        bigEndian = transferSyntax == explicitBig;
    }

    Element readElement(size_t at, size_t end) const
    {
        // Item tags have no value representation in either encoding.
        need(at, 4, end);
        if (!explicitVr || tagAt(at, bigEndian) >> 16 == 0xfffe)
            return readImplicit(at, end);
        return readExplicit(at, end, bigEndian);
    }

    // Returns where the data set ends: at end, or after its item delimiter when delimited.
    size_t walkDataSet(size_t position, size_t end, int depth, bool top, bool delimited)
    {
        uint32_t previous = 0;
        while (position < end) {
            const Element e = readElement(position, end);
            // Tested before the next check, which refuses group fffe anywhere else in a data set.
            if (e.tag == itemEndTag && delimited)
                return e.value;
            // Beside stray delimiters and meta elements this refuses tags that do not rise. The
            // order restarts in every item, as each walkDataSet call has its own previous.
            if (e.tag >> 16 == 0xfffe || e.tag >> 16 == 0x0002 || (previous != 0 && e.tag <= previous))
                refuse("has element " + tagText(e.tag) + " out of place");
            previous = e.tag;
            checkLength(e, end);
            position = walkValue(e, end, depth, top);
        }
        if (delimited)
            refuse("ends inside a sequence item");
        return position;
    }

    bool isSequence(const Element& e) const
    {
        // Implicit elements name no representation, so the undefined length is the only sign of a
        // sequence there. One with a byte count is stepped over as a plain value and its items are
        // not looked at.
        return explicitVr ? std::memcmp(e.vr, "SQ", 2) == 0 || (std::memcmp(e.vr, "UN", 2) == 0 && e.length == undefinedLength)
                          : e.length == undefinedLength;
    }

    size_t walkValue(const Element& e, size_t end, int depth, bool top)
    {
        // Only the top level's element sets hasPixels and pixelBytes; pixel data inside a
        // sequence, such as an icon image, leaves them alone.
        if (e.tag == pixelDataTag && top)
            notePixels(e);
        // Comes before isSequence: in an implicit data set the undefined length alone would make
        // this a sequence, whose items would be parsed as elements instead of skipped as
        // fragments.
        if (e.tag == pixelDataTag && e.length == undefinedLength)
            return walkFragments(e.value, end);
        if (isSequence(e))
            return walkSequence(e, end, depth + 1);
        if (e.length == undefinedLength)
            refuse("gives element " + tagText(e.tag) + " an undefined length");
        if (top)
            noteValue(e);
        return e.value + e.length;
    }

    size_t walkSequence(const Element& sequence, size_t end, int depth)
    {
        if (depth > deepestSequence)
            refuse("nests sequences deeper than " + std::to_string(deepestSequence));
        const bool delimited = sequence.length == undefinedLength;
        const size_t sequenceEnd = delimited ? end : sequence.value + sequence.length;
        size_t position = sequence.value;
        while (position < sequenceEnd) {
            const Element item = readImplicit(position, sequenceEnd);
            if (item.tag == sequenceEndTag && delimited)
                return item.value;
            if (item.tag != itemTag)
                refuse("has element " + tagText(item.tag) + " where a sequence item belongs");
            checkLength(item, sequenceEnd);
            // An item with a byte count has to fill it; one without ends at its own delimiter. top
            // is false, so noteValue takes nothing from nested elements.
            position = item.length == undefinedLength ? walkDataSet(item.value, sequenceEnd, depth, false, true)
                                                      : walkDataSet(item.value, item.value + item.length, depth, false, false);
        }
        if (delimited)
            refuse("ends inside a sequence");
        return position;
    }

    size_t walkFragments(size_t position, size_t end)
    {
        // Item 0 is the offset table, so pixel fragments count from 1. The loop ends at the
        // sequence delimiter; data that stop short are refused by readImplicit.
        for (int fragment = 0;; ++fragment) {
            const Element item = readImplicit(position, end);
            if (item.tag == sequenceEndTag)
                return item.value;
            if (item.tag != itemTag || item.length == undefinedLength)
                refuse("has damaged compressed pixel data");
            checkLength(item, end);
            if (fragment == 1)   // after the offset table
                facts.firstFragment.assign(reinterpret_cast<const char*>(data + item.value), std::min<size_t>(item.length, 64));
            if (fragment >= 1)
                facts.fragments.emplace_back(item.value, item.length);
            position = item.value + item.length;
        }
    }

    void notePixels(const Element& e)
    {
        facts.hasPixels = true;
        facts.encapsulated = e.length == undefinedLength;
        facts.pixelBytes = facts.encapsulated ? 0 : e.length;
    }

    int unsignedShort(const Element& e) const
    {
        if (e.length != 2)
            refuse("gives element " + tagText(e.tag) + " " + std::to_string(e.length) + " bytes instead of 2");
        return u16(e.value, bigEndian);
    }

    void noteValue(const Element& e)
    {
        switch (e.tag) {
        case 0x00280010: facts.rows = unsignedShort(e); break;
        case 0x00280011: facts.columns = unsignedShort(e); break;
        case 0x00280100: facts.bitsAllocated = unsignedShort(e); break;
        case 0x00280101: facts.bitsStored = unsignedShort(e); break;
        case 0x00280102: facts.highBit = unsignedShort(e); break;
        case 0x00280002: facts.samplesPerPixel = unsignedShort(e); break;
        case 0x00280103: facts.pixelRepresentation = unsignedShort(e); break;
        case 0x00280008: facts.frames = trimmedValue(data + e.value, e.length); break;
        case 0x00200032: facts.position = trimmedValue(data + e.value, e.length); break;
        case 0x00200037: facts.orientation = trimmedValue(data + e.value, e.length); break;
        case 0x00280030: facts.pixelSpacing = trimmedValue(data + e.value, e.length); break;
        case 0x00281052: facts.intercept = trimmedValue(data + e.value, e.length); break;
        case 0x00281053: facts.slope = trimmedValue(data + e.value, e.length); break;
        case 0x00280004: facts.photometric = trimmedValue(data + e.value, e.length); break;
        case 0x00080010: facts.recognitionCode = trimmedValue(data + e.value, e.length); break;
        // Three descriptors of 6 bytes and three data elements that are not empty give the 6 that
        // checkPixelData wants.
        case 0x00281101: case 0x00281102: case 0x00281103: facts.paletteParts += e.length == 6; break;
        case 0x00281201: case 0x00281202: case 0x00281203: facts.paletteParts += e.length > 0; break;
        default: break;
        }
    }
};

// 1 without the element, 0 for anything but a whole number from 1 to 65535.
long frameCountOf(const ImageFacts& f)
{
    if (f.frames.empty())
        return 1;
    // strtol stops at the first character that is no digit: "12" gives 12, while "12a" leaves *end
    // at 'a' and gives 0.
    char* end = nullptr;
    const long frames = std::strtol(f.frames.c_str(), &end, 10);
    return *end == '\0' && frames >= 1 && frames <= 65535 ? frames : 0;
}

void refuseImage(const std::string& path, const std::string& fault)
{
    throw ImportError("'" + path + "' " + fault + ".");
}

void checkPixelLayout(const std::string& path, const ImageFacts& f)
{
    // The -1 of an absent element fails this test as well.
    if (f.rows < 1 || f.columns < 1)
        refuseImage(path, "gives no image size (rows and columns)");
    // Required, unlike the fields below, which are skipped when absent. Whole bytes per sample
    // also make the division by 8 in checkPixelData exact.
    if (f.bitsAllocated != 8 && f.bitsAllocated != 16 && f.bitsAllocated != 32 && f.bitsAllocated != 64)
        refuseImage(path, "has " + std::to_string(f.bitsAllocated) + " bits allocated per sample: 8, 16, 32 or 64 are read");
    if (f.bitsStored != -1 && (f.bitsStored < 1 || f.bitsStored > f.bitsAllocated))
        refuseImage(path, "stores " + std::to_string(f.bitsStored) + " bits in samples of " + std::to_string(f.bitsAllocated));
    if (f.highBit != -1 && f.highBit >= f.bitsAllocated)
        refuseImage(path, "gives a high bit outside its samples");
    if (f.pixelRepresentation != -1 && f.pixelRepresentation > 1)
        refuseImage(path, "gives an unknown pixel representation");
    if (f.samplesPerPixel != -1 && f.samplesPerPixel != 1)
        refuseImage(path, "holds " + std::to_string(f.samplesPerPixel) + "-component pixels: only scalar volumes can be converted");
}

// A decimal string of DICOM ("0\\-12.5\\30"): its finite numbers, or none at all when any part
// is not one.
std::vector<double> decimalsOf(const std::string& text)
{
    std::vector<double> values;
    size_t start = 0;
    for (;;) {
        // Without another backslash, end is the text's size. "0\-12.5\30" gives 0, -12.5 and 30;
        // "1\" leaves an empty last part and so gives no numbers at all.
        const size_t end = std::min(text.find('\\', start), text.size());
        const std::string part = text.substr(start, end - start);
        char* stop = nullptr;
        const double value = std::strtod(part.c_str(), &stop);
        // Blanks after a number are allowed, other text is not; "1e999" overflows to infinity and
        // is refused by isfinite.
        if (part.empty() || stop == part.c_str() || std::string(stop).find_first_not_of(' ') != std::string::npos ||
            !std::isfinite(value))
            return {};
        values.push_back(value);
        if (end == text.size())
            return values;
        start = end + 1;
    }
}

// GDCM takes the geometry and the rescaling as given and asserts on their number of values.
void checkGeometry(const std::string& path, const ImageFacts& f)
{
    // Multi-frame images may give their geometry per frame, in sequences, or none (their frames
    // are then stacked at their spacing).
    const bool multiFrame = frameCountOf(f) > 1;
    if (!(multiFrame && f.position.empty()) && decimalsOf(f.position).size() != 3)
        refuseImage(path, "gives no image position of three numbers: the slices cannot be put in order");
    const std::vector<double> cosines = decimalsOf(f.orientation);
    // The size test comes first because the hypot calls read six numbers. A direction of length
    // near 0 would point nowhere.
    if (!(multiFrame && f.orientation.empty()) && (cosines.size() != 6 || std::hypot(cosines[0], cosines[1], cosines[2]) < 1e-6 ||
        std::hypot(cosines[3], cosines[4], cosines[5]) < 1e-6))
        refuseImage(path, "gives no image orientation of two directions");
    const std::vector<double> spacing = decimalsOf(f.pixelSpacing);
    if (!f.pixelSpacing.empty() && (spacing.size() != 2 || !(spacing[0] > 0.0) || !(spacing[1] > 0.0)))
        refuseImage(path, "gives a pixel spacing that is not two numbers above 0");
    for (const std::string* single : {&f.slope, &f.intercept})
        if (!single->empty() && decimalsOf(*single).size() != 1)
            refuseImage(path, "gives a rescale slope or intercept that is not a number");
}

// A JPEG 2000 code stream (or a JP2 file around one) as OpenJPEG expects it to begin: the
// start marker, then the image and tile size marker with the image's own size and one component.
void checkJpeg2000(const std::string& path, const ImageFacts& f)
{
    const std::string& bytes = f.firstFragment;
    if (bytes.compare(0, 4, std::string("\0\0\0\x0cjP  ", 8), 0, 4) == 0 && bytes.compare(4, 4, "jP  ") == 0)
        return;   // a JP2 file: its boxes are OpenJPEG's to read
    // Big endian, as JPEG 2000 headers are, whatever the DICOM data set uses. Neither lambda
    // checks bounds.
    auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) << 8 | uint8_t(bytes[at + 1]); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    // 42 bytes reach to the end of the component count at 40, the last number read below; the size
    // has to be tested before the markers.
    if (bytes.size() < 42 || u16(0) != 0xff4f || u16(2) != 0xff51)
        refuseImage(path, "holds JPEG 2000 pixel data that does not begin as a code stream does");
    // The image's width is the right edge of the grid minus the left offset: 600 - 88 = 512. With
    // an offset beyond the edge the unsigned difference wraps, which the comparisons below catch.
    // Bytes 24 and 28 begin the tile's width and height.
    const uint32_t width = u32(8) - u32(16), height = u32(12) - u32(20);
    if (u32(16) > u32(8) || u32(20) > u32(12) || width != uint32_t(f.columns) || height != uint32_t(f.rows) ||
        u16(40) != 1 || u32(24) == 0 || u32(28) == 0)
        refuseImage(path, "holds JPEG 2000 pixel data whose size or components differ from the image's");
}

// Each frame's code stream decoded once (jpeg2000_check.h): the fragments of a single frame
// make one stream, those of a multi-frame image one frame each.
void checkJpeg2000Decodes(const std::string& path, const ImageFacts& f, const std::string& bytes)
{
    std::vector<std::string> streams;
    if (frameCountOf(f) == 1) {
        streams.emplace_back();
        for (const auto& [at, length] : f.fragments)
            streams.back().append(bytes, at, length);
    } else if (long(f.fragments.size()) == frameCountOf(f)) {
        for (const auto& [at, length] : f.fragments)
            streams.push_back(bytes.substr(at, length));
    } else {
        refuseImage(path, "holds JPEG 2000 frames split into fragments, which are not read");
    }
    for (const std::string& stream : streams)
        if (const std::string fault = jpeg2000Fault(reinterpret_cast<const unsigned char*>(stream.data()), stream.size(),
                f.rows, f.columns, f.bitsAllocated);
            !fault.empty())
            refuseImage(path, "holds JPEG 2000 pixel data that " + fault);
}

bool isJpeg2000(const std::string& transferSyntax)
{
    // The prefix has 21 characters, so a length of 22 leaves one more: 1.2.840.10008.1.2.4.90 and
    // .91 match, the bare prefix does not.
    return transferSyntax.rfind("1.2.840.10008.1.2.4.9", 0) == 0 && transferSyntax.size() == 22;
}

void checkPixelData(const std::string& path, const ImageFacts& f)
{
    // Comes first: the fragment test and the byte count below both use the number of frames, and 0
    // would let any amount of data pass.
    if (frameCountOf(f) < 1)
        refuseImage(path, "gives a number of frames that is not one from 1 to 65535");
    // GDCM takes a missing slope beside an intercept as 0, and asserts on a slope of 0.
    const std::vector<double> slope = decimalsOf(f.slope);
    // A slope that is no number gives an empty list and passes here; checkGeometry refuses it.
    if ((!f.intercept.empty() && f.slope.empty()) || (slope.size() == 1 && slope[0] == 0.0))
        refuseImage(path, "gives a rescale slope of 0, or an intercept without a slope");
    // GDCM asserts that a recognition code names ACR-NEMA.
    const std::string& code = f.recognitionCode;
    if (!code.empty() && code.rfind("ACR-NEMA", 0) != 0 && code.rfind("ACRNEMA", 0) != 0 && code.rfind("MIPS 2.0", 0) != 0)
        refuseImage(path, "gives a recognition code (0008,0010) that is not ACR-NEMA's");
    // GDCM takes a photometric interpretation by its first letters and asserts on what follows.
    if (!f.photometric.empty() && f.photometric != "MONOCHROME1" && f.photometric != "MONOCHROME2" &&
        f.photometric != "PALETTE COLOR")
        refuseImage(path, "gives an unknown photometric interpretation ('" + f.photometric.substr(0, 16) + "')");
    if (f.photometric == "PALETTE COLOR" && f.paletteParts != 6)
        refuseImage(path, "is a palette image without its palette");
    // GDCM's codecs take a fragment per frame at least, and assert when there is none.
    if (f.encapsulated && long(f.fragments.size()) < frameCountOf(f))
        refuseImage(path, "holds compressed pixel data with fewer fragments than frames");
    if (f.encapsulated && isJpeg2000(f.transferSyntax))
        checkJpeg2000(path, f);
    if (!f.hasPixels)
        refuseImage(path, "holds no pixel data");
    // 512 x 512 pixels of 16 bits in one frame need 524288 bytes. The factors are widened first,
    // since in 32 bits the product could overflow. More bytes than needed are accepted, such as a
    // padding byte.
    const uint64_t needed =
        uint64_t(f.rows) * uint64_t(f.columns) * uint64_t(f.bitsAllocated / 8) * uint64_t(frameCountOf(f));
    if (!f.encapsulated && f.pixelBytes < needed)
        refuseImage(path, "holds " + std::to_string(f.pixelBytes) + " bytes of pixel data, fewer than its " +
            std::to_string(f.columns) + " x " + std::to_string(f.rows) + " pixels need (" + std::to_string(needed) + ")");
}

}   // namespace

std::vector<std::string> dicomFolderFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // Resolved once, so that link targets can be compared with it whatever links lead to the
    // folder.
    const fs::path inside = fs::canonical(folder, error);
    // Links to folders are not followed, so no loop of links can make the walk endless.
    fs::recursive_directory_iterator entry(folder, error), end;
    // increment(error) reports through error instead of throwing and so ends the loop; the test
    // behind it turns that into an ImportError.
    for (; !error && entry != end; entry.increment(error)) {
        const std::string path = entry->path().string();
        std::error_code linkError;
        if (entry->is_symlink(linkError)) {
            const fs::path target = fs::canonical(path, linkError);
            // From /scans/a a link to /scans/b/1 gives ../b/1, whose first part is ".."; a target
            // within the folder gives a path without it.
            const fs::path relative = target.lexically_relative(inside);
            if (!linkError && (relative.empty() || *relative.begin() == ".."))
                throw ImportError("The folder '" + folder + "' holds a link to a file outside it: '" + path +
                    "' (only the folder's own files are read).");
        }
        if (entry->is_directory(error) && !entry->is_symlink(error))
            continue;
        std::string reason;
        // Opened only to learn whether it is a regular file, then closed; one bad entry refuses
        // the whole folder.
        const int fd = openRegularFile(path, reason);
        if (fd < 0)
            throw ImportError("The folder '" + folder + "' holds an entry that is not a slice file: " + reason + ".");
        ::close(fd);
        files.push_back(path);
    }
    if (error)
        throw ImportError("The folder '" + folder + "' cannot be listed: " + error.message() + ".");
    // The order of a folder listing is unspecified; sorting makes it the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

bool hasDicomSignature(const std::string& path)
{
    std::string reason;
    const int fd = openRegularFile(path, reason);
    if (fd < 0)
        return false;
    char signature[4] = {};
    // A file shorter than 132 bytes makes pread return fewer than 4 and counts as having no
    // signature.
    const bool signed_ = ::pread(fd, signature, 4, preambleBytes) == 4 && std::memcmp(signature, "DICM", 4) == 0;
    ::close(fd);
    return signed_;
}

// The order of the checks matters: checkPixelLayout makes sure that rows, columns and bits are
// positive before checkPixelData multiplies them as unsigned numbers, and the costly decoding of
// JPEG 2000 streams starts only once the tests of their beginning have passed.
DicomSlice checkDicomBytes(const std::string& path, const std::string& bytes)
{
    if (bytes.size() < preambleBytes + 4 || bytes.compare(preambleBytes, 4, "DICM") != 0)
        refuseImage(path, "is not a DICOM file (no DICM signature)");
    const ImageFacts facts = ElementWalker(path, bytes).walk();
    checkPixelLayout(path, facts);
    checkPixelData(path, facts);
    if (facts.encapsulated && isJpeg2000(facts.transferSyntax))
        checkJpeg2000Decodes(path, facts, bytes);
    checkGeometry(path, facts);
    DicomSlice slice;
    slice.path = path;
    // The casts lose nothing: rows and columns were read as 16 bits and are at least 1 by now, and
    // the frame count is at most 65535.
    slice.rows = uint16_t(facts.rows);
    slice.columns = uint16_t(facts.columns);
    slice.frames = uint32_t(frameCountOf(facts));
    return slice;
}

DicomSlice checkDicomFile(const std::string& path)
{
    std::string bytes, reason;
    if (!readRegularFile(path, largestSliceFile, bytes, reason))
        throw ImportError(reason + ".");
    return checkDicomBytes(path, bytes);
}
