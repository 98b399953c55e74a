// DICOM files checked before GDCM reads them: GDCM (3.0.21 as Debian builds it, assertions on)
// aborts on malformed file meta information, on elements whose lengths or value
// representations do not fit, on unusual pixel layouts, and allocates what an element claims.
// So each file's elements are walked here first, every length against the bytes that hold it,
// and the image's description is checked against its pixel data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DicomSlice {
    std::string path;
    uint16_t rows = 0;
    uint16_t columns = 0;
    uint32_t frames = 1;   // a multi-frame image: its frames, the slices of a volume
};

// The files of a folder and of its sub-folders, sorted by path: every entry must be a folder
// or a regular file (a link to one is fine); anything else refuses the folder.
std::vector<std::string> dicomFolderFiles(const std::string& folder);

// Whether the file carries the DICOM signature ("DICM" after the 128-byte preamble).
bool hasDicomSignature(const std::string& path);

// Walks a signed file's elements and checks its image; throws ImportError naming the file.
DicomSlice checkDicomFile(const std::string& path);

// The same on the file's bytes, read already.
DicomSlice checkDicomBytes(const std::string& path, const std::string& bytes);
