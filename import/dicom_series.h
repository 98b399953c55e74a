// The DICOM images a path holds, grouped into series and put in order, without any library:
// which series there are (listed for the user), which one is read, and how the slices of one
// stack along the normal of their plane (the spacing from their positions, uneven gaps, a
// gantry tilt, missing slices and several stacks refused). The reader (dicom_reader.cpp) fills
// the facts with GDCM and reads the pixels.
#pragma once

#include "import/scan.h"

#include <string>
#include <vector>

struct DicomImage {
    std::string path;
    std::string seriesUid, description, modality;
    int columns = 0, rows = 0, frames = 1;
    std::vector<double> position;      // 3 numbers, or none
    std::vector<double> orientation;   // 6 numbers, or none
    double sliceSpacing = 1.0;         // spacing between slices, else their thickness (a series of one)
    std::string windowCenter, windowWidth;
    std::string temporalPosition;   // TemporalPositionIdentifier: the volume in time it belongs to
};

struct DicomSeries {
    std::string description, modality;
    int columns = 0, rows = 0;
    std::vector<DicomImage> images;

    size_t sliceCount() const;   // frames of every image
};

// By series UID, in the order of their first image (the paths sorted).
std::vector<DicomSeries> groupDicomSeries(const std::vector<DicomImage>& images);

// "Series 2 of 3: 'Head 1mm' (CT, 512 x 512, 120 slices)."
std::string seriesLine(const DicomSeries& series, size_t number, size_t count);

// The index of the series wanted (1 for the first, 0 for the one of the most voxels);
// throws ImportError naming the path for a number beyond the list.
size_t chooseDicomSeries(const std::vector<DicomSeries>& series, int wanted, const std::string& path);

// Slices at their distances along the normal, in any order.
struct SlicePlace {
    std::string name;   // a file, or "frame 3"
    double distance = 0.0;
    Direction position{};
};

struct SliceStack {
    std::vector<size_t> order;   // indices into the places, along the normal
    double spacing = 1.0;
    double tiltDegrees = 0.0;
    std::vector<std::string> notes;
    Direction firstPosition{};   // of the first slice in order, when positioned
    bool positioned = false;
};

// The slices in order and their distance: the median gap, with a note naming the largest
// deviation when the gaps differ by more than 1 % (or 0.01); two slices at one place (several
// stacks) or a gap of 1.5 times the median or more (missing slices) refuse the series by name.
// One slice keeps the spacing given.
SliceStack stackSlices(const std::vector<SlicePlace>& places, const Direction& normal, double singleSpacing);

Direction crossProduct(const Direction& a, const Direction& b);
