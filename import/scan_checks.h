// Cheap checks of a scan's files before a format library sees them: what kind of file each one
// is, where it lies, what its header claims against the bytes it has and the memory available,
// and how far a gzip stream really expands. The libraries handle these badly (they block on a
// FIFO, read devices and files elsewhere, allocate what a header claims before they read it).
// Every check throws ImportError that names the file and the fault.
#pragma once

#include "import/scan.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

// A regular file (a link to one is fine), refused when it is a folder, a FIFO or a device.
void checkRegularFile(const std::string& path);

// A file that a header names (a detached data file, the other half of a pair): the name
// resolved against the header's folder, which it may not leave, and a regular file there.
// Returns the resolved path.
std::string checkCompanionFile(const std::string& header, const std::string& name);

// Refuses when the samples a header claims (bytes as stored) and the 12-bit volume made of
// voxels of them cannot be held in the memory available now.
void checkClaimedMemory(const std::string& path, uint64_t claimedBytes, uint64_t voxels);

// The bytes of a regular file; 0 when it cannot be examined.
uint64_t fileBytes(const std::string& path);

// The length of the gzip data starting at offset of file once inflated, counted without keeping
// it and only up to limit + 1 bytes; refused when the stream is damaged or not gzip at all.
uint64_t gzipInflatedBytes(const std::string& path, uint64_t offset, uint64_t limit);

// What a header claims against what its data holds: refused when they hold fewer bytes
// ("cut short") or, when atMost is given, more ("expands beyond").
void checkDataBytes(const std::string& path, const char* what, uint64_t holds, uint64_t claimed,
    uint64_t atMost = UINT64_MAX);

// Whether three axis directions span space: none zero or not finite, no two (nearly) parallel.
bool spansSpace(const std::array<Direction, 3>& directions);

// The spacing the reader found, made usable: one that is not a positive number becomes 1, and
// spacing out of all proportion (beyond 1e-6 to 1e6, or axes 10000 times apart) becomes
// 1 x 1 x 1; each with a note.
void checkScanSpacing(Scan& scan);
