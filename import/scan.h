// A scan as the format readers hand it to the conversion: its grid, spacing and orientation,
// and the samples in the file's own type, order and units (before slope and intercept).
// The readers (NIfTI, NRRD, DICOM) fill it; mapping, reordering and writing live elsewhere.
#pragma once

#include "volume/scan_geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Any failure of a conversion: the message is shown as it is and the program exits with 1.
struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class SampleType {
    UInt8,
    Int8,
    UInt16,
    Int16,
    UInt32,
    Int32,
    UInt64,
    Int64,
    Float32,
    Float64,
    Float128
};

// "uint8", "float32", ...
const char* sampleTypeName(SampleType type);
size_t sampleTypeBytes(SampleType type);

// Patient axes as DICOM counts them ("LPS"): x towards the patient's left, y towards the
// back, z towards the head.
using Direction = std::array<double, 3>;

// The window the scan gives itself, in its values (slope and intercept applied), and what it is
// called on the console ("the scan's cal_min and cal_max").
struct OwnWindow {
    double low = 0.0;
    double high = 0.0;
    std::string source;
    bool known() const { return high > low; }
};

struct Scan {
    std::array<int64_t, 3> size{0, 0, 0};   // samples along the file's axes i, j, k
    std::array<double, 3> spacing{1.0, 1.0, 1.0};
    // The patient direction of each file axis, when the file says (oriented).
    std::array<Direction, 3> direction{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    bool oriented = false;
    // Where the file says its voxels lie, as it says it (its own system, not made LPS).
    FilePlacement placement;
    // The angle between the slices' normal and the line through their positions (a gantry
    // tilt), in degrees; the slices are stacked along the normal.
    double tiltDegrees = 0.0;
    SampleType type = SampleType::UInt16;
    const void* samples = nullptr;         // size[0] * size[1] * size[2] values, i fastest, native byte order
    std::shared_ptr<const void> storage;   // keeps samples alive
    double slope = 1.0;                    // the value meant is stored * slope + intercept
    double intercept = 0.0;
    OwnWindow ownWindow;
    bool labelIntent = false;   // the file says its values are labels (NIfTI's intent code 1002)
    std::vector<std::string> notes;   // told to the user ("4D: the first of 12 volumes is converted")
    std::vector<std::string> inputFiles;   // every file the reader read, so that no output replaces one
    // A file of several volumes (a series in time) holds volumeCount of them; volumes has the
    // samples of each one read, in the file's order (null for the others), and is empty when
    // only the first was read. samples is always the first's, which the window comes from.
    int64_t volumeCount = 1;
    std::vector<const void*> volumes;

    size_t voxelCount() const { return size_t(size[0]) * size_t(size[1]) * size_t(size[2]); }
};

// What the user chose among what a path holds: the DICOM series by its number as listed
// (1 for the first), 0 for the largest; the volume of a file of several, counted from 1, and
// whether all of them are kept beside it while memory allows (the viewer's steps in time).
struct ScanChoice {
    int series = 0;
    int64_t volume = 1;
    bool keepVolumes = false;
};

// A format's code for a sample type, for looking the type up in a table of them.
struct SampleTypeCode {
    int code;
    SampleType type;
};

template <size_t N> bool sampleTypeFromCode(const SampleTypeCode (&table)[N], int code, SampleType& type)
{
    for (const SampleTypeCode& entry : table)
        if (entry.code == code) {
            type = entry.type;
            return true;
        }
    return false;
}

// Calls f with a typed null pointer of the scan's sample type, so that one template serves them all.
template <class F> decltype(auto) withSampleType(SampleType type, F&& f)
{
    switch (type) {
    case SampleType::UInt8:
        return f(static_cast<const uint8_t*>(nullptr));
    case SampleType::Int8:
        return f(static_cast<const int8_t*>(nullptr));
    case SampleType::UInt16:
        return f(static_cast<const uint16_t*>(nullptr));
    case SampleType::Int16:
        return f(static_cast<const int16_t*>(nullptr));
    case SampleType::UInt32:
        return f(static_cast<const uint32_t*>(nullptr));
    case SampleType::Int32:
        return f(static_cast<const int32_t*>(nullptr));
    case SampleType::UInt64:
        return f(static_cast<const uint64_t*>(nullptr));
    case SampleType::Int64:
        return f(static_cast<const int64_t*>(nullptr));
    case SampleType::Float32:
        return f(static_cast<const float*>(nullptr));
    case SampleType::Float64:
        return f(static_cast<const double*>(nullptr));
    case SampleType::Float128:
        break;
    }
    return f(static_cast<const long double*>(nullptr));
}
