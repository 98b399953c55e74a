// Recognises the files people mistake for volumes of this viewer — scans in NIfTI, NRRD or
// DICOM, gzip-compressed files, PNG images — by their signatures, so that the volume reader
// refuses them with a reason instead of taking their first bytes for sizes. Converting them
// is the importer's job (kestrane-import).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

enum class ForeignFormat { None, Nifti1, Nifti2, Nrrd, Dicom, Gzip, Png };

// Bytes that tell every format apart: the NIfTI-1 magic ends at offset 348.
constexpr size_t foreignSignatureBytes = 348;

// The format whose signature the first count bytes of a file carry; None for anything else
// (a shorter start is matched only against the signatures it holds completely).
ForeignFormat foreignFormatOf(const unsigned char* head, size_t count);

// "a NIfTI-1 file", "gzip-compressed data", ...: the format as a sentence names it.
const char* foreignFormatName(ForeignFormat format);

// The reason for refusing the file at path whose first bytes are given, or "" when they are
// not a foreign format's.
std::string foreignFormatReason(const unsigned char* head, size_t count, const std::string& path);

// The same for an open file: looks at its first bytes and rewinds it (clearing any error of
// that look, so that the caller's own read reports it).
std::string foreignFormatReason(std::FILE* file, const std::string& path);
