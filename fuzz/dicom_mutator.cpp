// Structure-aware mutation of DICOM files: the elements of the input are found (explicit or
// implicit value representations, items and delimiters included) and one of them gets a new
// length, a new value representation or new value bytes, trades places with its neighbour, is
// repeated or dropped, or the transfer syntax is replaced; else libFuzzer's own mutation.
#include "fuzz/structure_mutation.h"

#include <algorithm>

namespace {

// One element's place in the input, as byte offsets from its start. They hold only until an edit
// moves the bytes behind it.
struct Found {
    size_t start;
    size_t lengthAt;
    size_t lengthWidth;
    // 0 can stand for none because elements start at 132 or later.
    size_t vrAt;   // 0: implicit
    size_t end;    // end of the value (the header's end for undefined lengths)
};

bool isVr(const uint8_t* p) { return p[0] >= 'A' && p[0] <= 'Z' && p[1] >= 'A' && p[1] <= 'Z'; }

bool longVr(const uint8_t* p)
{
    static const char* const long4[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
    return std::any_of(std::begin(long4), std::end(long4), [&](const char* k) { return std::memcmp(k, p, 2) == 0; });
}

// Lists the elements in file order, nested ones included, starting after the 128-byte preamble and
// "DICM". Each step advances by at least the 8 bytes of a header, so the walk ends even on damaged
// input.
std::vector<Found> elementsOf(const uint8_t* data, size_t size)
{
    std::vector<Found> found;
    for (size_t at = 132; at + 8 <= size && found.size() < 4096;) {
        Found e{at, 0, 4, 0, 0};
        const uint16_t group = uint16_t(data[at] | data[at + 1] << 8);
        uint64_t length;
        // Items and delimiters (group 0xfffe) carry no value representation, even in explicit
        // files.
        if (group != 0xfffe && isVr(data + at + 4)) {
            e.vrAt = at + 4;
            if (longVr(data + at + 4)) {
                // The long form has a 12-byte header: tag 4, representation 2, reserved 2, length
                // 4. The loop condition vouches for only 8.
                if (at + 12 > size)
                    break;
                e.lengthAt = at + 8;
            } else {
                e.lengthAt = at + 6;
                e.lengthWidth = 2;
            }
        } else {
            e.lengthAt = at + 4;
        }
        length = 0;
        for (size_t i = 0; i < e.lengthWidth; ++i)
            length |= uint64_t(data[e.lengthAt + i]) << (8 * i);
        const size_t header = e.lengthAt + e.lengthWidth;
        const bool undefined = e.lengthWidth == 4 && length == 0xffffffffu;
        // A container is recorded as its header alone and the walk goes on just inside it, so its
        // contents become entries of their own.
        const bool descend = undefined || group == 0xfffe || (e.vrAt != 0 && std::memcmp(data + e.vrAt, "SQ", 2) == 0);
        e.end = descend ? header : header + length;
        // Only the recorded end is clipped; the walk uses the full length and so stops after an
        // element that runs past the input.
        if (e.end > size)
            e.end = size;
        found.push_back(e);
        at = descend ? header : header + length;
    }
    return found;
}

const char* const syntaxes[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2",
    "1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70",
    "1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.5", ""};
const char* const vrs[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "OB", "OD", "OF",
    "OL", "OW", "PN", "SH", "SL", "SQ", "SS", "ST", "TM", "UI", "UL", "UN", "US", "UT", "XX"};

// Low byte first, cut to the field's width: 0xffffffff in a 2-byte field becomes 0xffff.
void setLength(std::string& bytes, const Found& e, uint64_t length)
{
    for (size_t i = 0; i < e.lengthWidth; ++i)
        bytes[e.lengthAt + i] = char(length >> (8 * i) & 0xff);
}

}   // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    Mutation m(seed);
    if (size < 140 || std::memcmp(data + 128, "DICM", 4) != 0 || m.chance(5))
        return LLVMFuzzerMutate(data, size, maxSize);
    const std::vector<Found> elements = elementsOf(data, size);
    // Happens when the first element has the long form and fewer than 12 bytes are left; picking
    // needs at least one entry.
    if (elements.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t pick = m.below(elements.size());
    const Found& e = elements[pick];
    switch (m.below(7)) {
    case 0: {   // a length: another interesting one, or one off
        // The bytes actually present, not the length the header claims. For 4 bytes the neighbours
        // are 5, 3 and 6; for none, now - 1 wraps round to all ones.
        const uint64_t now = e.end - (e.lengthAt + e.lengthWidth);
        const uint64_t lengths[] = {0, 1, now + 1, now - 1, now + 2, 0xffffffffu, 0xfffffff0u, 0x7fffffff, 65535};
        setLength(bytes, e, m.chance(3) ? uint64_t(m.integer()) : lengths[m.below(std::size(lengths))]);
        break;
    }
    case 1:   // a value representation
        // The length field stays where it was, so changing US to OB makes a reader look for the
        // length at offset 8 instead of 6.
        if (e.vrAt != 0)
            bytes.replace(e.vrAt, 2, vrs[m.below(std::size(vrs))]);
        break;
    case 2:   // value bytes: a number written over the start of the value
        if (e.end >= e.lengthAt + e.lengthWidth + 2) {
            const size_t value = e.lengthAt + e.lengthWidth;
            const size_t width = std::min<size_t>(e.end - value, m.chance(2) ? 2 : 4);
            m.writeNumber(reinterpret_cast<uint8_t*>(&bytes[value]), width, false, false);
        }
        break;
    case 3:   // order: this element after its neighbour
        if (pick + 1 < elements.size() && elements[pick + 1].start == e.end) {
            const Found& next = elements[pick + 1];
            const std::string first = bytes.substr(e.start, e.end - e.start);
            const std::string second = bytes.substr(next.start, next.end - next.start);
            // Both pieces together keep their total size, so nothing behind them moves.
            bytes.replace(e.start, first.size() + second.size(), second + first);
        }
        break;
    case 4:   // repeated
        // For a container this repeats the header, not the contents.
        bytes.insert(e.end, bytes.substr(e.start, e.end - e.start));
        break;
    case 5:   // dropped
        bytes.erase(e.start, e.end - e.start);
        break;
    default:   // the transfer syntax
        for (const Found& meta : elements)
            if (meta.vrAt != 0 && bytes.compare(meta.start, 4, std::string("\x02\x00\x10\x00", 4)) == 0) {
                // DICOM values have even length, so the 17 characters of "1.2.840.10008.1.2" get a
                // zero byte and are stored as 18.
                std::string syntax = syntaxes[m.below(std::size(syntaxes))];
                if (syntax.size() % 2 != 0)
                    syntax.push_back('\0');
                const size_t value = meta.lengthAt + meta.lengthWidth;
                bytes.replace(value, meta.end - value, syntax);
                // The length field lies before the value, so its offset still holds after the
                // replacement.
                setLength(bytes, meta, syntax.size());
                break;
            }
        break;
    }
    return storeMutated(bytes, data, maxSize);
}
