// The NRRD header as text, checked before Teem parses it: Teem formats a detached data file's
// name with printf (any conversion in it reads arguments that are not there), copies a field into
// fixed buffers in its error reports, takes key/value pairs in quadratic time, and opens
// whatever file a header names. So every line is bounded, the pairs are counted, and every data
// file is resolved and checked (a regular file in the header's folder or below it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NrrdHeaderText {
    uint64_t dataOffset = 0;              // where the data of an attached header begin
    std::vector<std::string> dataFiles;   // a detached header's data files, resolved, in order
};

constexpr size_t nrrdLongestLine = 255;
constexpr size_t nrrdMostKeyValues = 1000;
constexpr size_t nrrdMostDataFiles = 65535;

NrrdHeaderText checkNrrdHeaderText(const std::string& path);

// The longest value that ASCII data may spell (Teem copies each into a fixed buffer).
constexpr size_t nrrdLongestAsciiValue = 128;

// ASCII data: refused when they spell fewer values than claimed or one longer than
// nrrdLongestAsciiValue characters.
void checkNrrdAsciiData(const std::string& path, const NrrdHeaderText& header, uint64_t claimedValues);

// The names a numbered pattern gives ("slice%03d.raw 1 40 1" gives slice001.raw ... slice040.raw);
// refused unless the pattern holds exactly one conversion %d, %Nd or %0Nd (N one digit) and the
// numbers give at most nrrdMostDataFiles names.
std::vector<std::string> numberedDataFileNames(const std::string& path, const std::string& value);
