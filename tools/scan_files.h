// Small scans written with the formats' own libraries, for the importer's tests, its
// benchmark and the README's example: NIfTI-1/2 (plain, gzipped, .hdr/.img pairs) with
// libnifti2, NRRD (attached or detached, raw or gzip) with Teem, DICOM slice series with GDCM.
// Values are the stored ones, i fastest; every writer throws std::runtime_error on failure.
#pragma once

#include "import/scan.h"

#include <array>
#include <string>
#include <vector>

struct ScanFile {
    SampleType type = SampleType::Int16;
    std::array<int64_t, 4> size{2, 2, 2, 1};   // i, j, k and the number of volumes
    std::array<double, 3> spacing{1.0, 1.0, 1.0};
    // Columns: the patient direction of the file axes i, j, k in the format's own axes (RAS for
    // NIfTI and NRRD, LPS for DICOM); unused when not oriented.
    bool oriented = true;
    std::array<Direction, 3> direction{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Direction origin{0, 0, 0};   // where voxel (0, 0, 0) lies, in the same axes (mm)
    double slope = 0.0;   // NIfTI: 0 means no scaling; DICOM: written as given (0 -> 1)
    double intercept = 0.0;
    double calMin = 0.0;   // NIfTI's display window (0, 0: none)
    double calMax = 0.0;
    int niftiIntent = 0;   // NIfTI's intent code (1002: the values are labels)
    std::vector<double> values;   // size[0] * size[1] * size[2] * size[3]
};

// ".nii", ".nii.gz" or ".hdr" (a pair with ".img") decides the layout; version 1 or 2.
void writeNiftiFile(const std::string& path, const ScanFile& scan, int version = 1);

// ".nrrd" attached, ".nhdr" detached (data in a file beside it); gzip or raw encoding.
void writeNrrdFile(const std::string& path, const ScanFile& scan, bool gzip);

// One file per slice ("slice-NN.dcm") in folder, the slices written in the order given by
// fileOrder (a permutation of 0..k-1), so that readers must sort them by position.
void writeDicomSeries(const std::string& folder, const ScanFile& scan, const std::vector<int>& fileOrder);

// How a DICOM export lays its images out, beyond the scan itself.
struct DicomLayout {
    std::string description;          // the series description
    std::vector<int> fileOrder;       // slices in files; empty: 0..k-1
    std::vector<double> sliceOffsets; // slice k's distance along the normal; empty: k * spacing
    Direction shiftPerSlice{0, 0, 0}; // added per slice to the position (a gantry tilt)
    bool multiFrame = false;          // one file of all slices as frames
    bool perFramePositions = false;   // the frames' positions in per-frame functional groups
    std::string fileName = "slice";   // "slice-NN.dcm", or "NAME.dcm" for a multi-frame file
    std::string windowCenter, windowWidth;   // texts of WindowCenter/WindowWidth, when not empty
    std::string transferSyntax;       // the UID of one GDCM compresses to; empty: explicit little endian
    // The scan's volumes (size[3]) as temporal positions of one series: each volume's slices at
    // the same places, with its TemporalPositionIdentifier (from 1).
    bool temporalPositions = false;
};

void writeDicomImages(const std::string& folder, const ScanFile& scan, const DicomLayout& layout);

// The demo volume's head as a CT-like int16 scan in Hounsfield units (air -1024) with the
// given spacing, in NIfTI's usual axes: i towards the patient's right, j to the front, k to
// the top of the head.
ScanFile makeHeadScan(int sizeI, int sizeJ, int sizeK, const std::array<double, 3>& spacing);
