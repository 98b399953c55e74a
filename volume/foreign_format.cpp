/*
 * Matches the first bytes of a file against known signatures and turns a match into the sentence
 * that refuses it. The overload taking an open file reads those bytes and hands them to the other
 * one, which asks foreignFormatOf for the format and foreignFormatName for its wording. An empty
 * result means no signature matched, and the open file is back at its start either way.
 */
#include "volume/foreign_format.h"

#include <cstdint>
#include <cstring>

namespace {

// The length is passed because some signatures hold a zero byte, where a string comparison would
// stop. A head too short for the whole signature is no match and is not read past its end.
bool startsWith(const unsigned char* head, size_t count, size_t offset, const char* bytes, size_t length)
{
    return count >= offset + length && std::memcmp(head + offset, bytes, length) == 0;
}

// The 32-bit header size of NIfTI files, in either byte order.
bool headerSizeIs(const unsigned char* head, size_t count, uint32_t size)
{
    if (count < 4)
        return false;
    // The top byte is widened before its shift, since 128 or more shifted by 24 does not fit an
    // int. The bytes 5C 01 00 00 give 92 + 256 = 348 here.
    uint32_t little = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
    uint32_t big = head[3] | (head[2] << 8) | (head[1] << 16) | (uint32_t(head[0]) << 24);
    return little == size || big == size;
}

bool isNifti1(const unsigned char* head, size_t count)
{
    // "n+1" in a single file, "ni1" in the header of a .hdr/.img pair.
    return headerSizeIs(head, count, 348) &&
        (startsWith(head, count, 344, "n+1\0", 4) || startsWith(head, count, 344, "ni1\0", 4));
}

bool isNifti2(const unsigned char* head, size_t count)
{
    return headerSizeIs(head, count, 540) &&
        (startsWith(head, count, 4, "n+2\0", 4) || startsWith(head, count, 4, "ni2\0", 4));
}

}   // namespace

ForeignFormat foreignFormatOf(const unsigned char* head, size_t count)
{
    if (isNifti1(head, count))
        return ForeignFormat::Nifti1;
    if (isNifti2(head, count))
        return ForeignFormat::Nifti2;
    // The version digit that follows is left open.
    if (startsWith(head, count, 0, "NRRD000", 7))
        return ForeignFormat::Nrrd;
    // A preamble of 128 bytes comes first, so this needs 132 bytes.
    if (startsWith(head, count, 128, "DICM", 4))
        return ForeignFormat::Dicom;
    if (startsWith(head, count, 0, "\x1f\x8b\x08", 3))   // deflate, the only method gzip defines
        return ForeignFormat::Gzip;
    if (startsWith(head, count, 0, "\x89PNG\r\n\x1a\n", 8))
        return ForeignFormat::Png;
    return ForeignFormat::None;
}

const char* foreignFormatName(ForeignFormat format)
{
    switch (format) {
    case ForeignFormat::Nifti1:
        return "a NIfTI-1 file";
    case ForeignFormat::Nifti2:
        return "a NIfTI-2 file";
    case ForeignFormat::Nrrd:
        return "an NRRD file";
    case ForeignFormat::Dicom:
        return "a DICOM file";
    case ForeignFormat::Gzip:
        return "gzip-compressed";
    case ForeignFormat::Png:
        return "a PNG image";
    case ForeignFormat::None:
        break;
    }
    return "not a foreign format";
}

std::string foreignFormatReason(const unsigned char* head, size_t count, const std::string& path)
{
    ForeignFormat format = foreignFormatOf(head, count);
    if (format == ForeignFormat::None)
        return "";
    // Short enough for the status line. A PNG is no scan: the converter is only pointed to.
    std::string start = "The file '" + path + "' is " + foreignFormatName(format);
    if (format == ForeignFormat::Png)
        return start + "; kestrane-import converts scans.";
    return start + ": convert it with kestrane-import.";
}

std::string foreignFormatReason(std::FILE* file, const std::string& path)
{
    unsigned char head[foreignSignatureBytes];
    // A short or failed read only lowers count, which rules out the signatures that no longer fit.
    size_t count = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    return foreignFormatReason(head, count, path);
}
