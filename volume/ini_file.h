// The ".ini" side file of a volume: a minimal INI reader (sections, key = value, ';' and '#'
// comments, names compared without regard to case), the voxel spacing it may give and what the
// converter knew of the scan. What they are used for is left to the renderer and the view.
#pragma once

#include "volume/scan_geometry.h"

#include <filesystem>
#include <string>
#include <vector>

// The string value of key in section, or fallback when the file, section or key is missing.
// Surrounding blanks and one pair of matching quotes are removed from the value.
std::string readIniString(const std::filesystem::path& file, const std::string& section,
    const std::string& key, const std::string& fallback);

// The side file of a data file: same directory and base name, extension ".ini".
std::filesystem::path sideFilePath(const std::string& dataFile);

// A spacing value as written in the side file: a number from 1e-6 to 1e6, else 1.
float parseSpacing(const std::string& text);

struct VoxelSpacing {
    float x = 1.0f;
    float y = 1.0f;
    float z = 1.0f;
};

// Section "DatFile", keys "oldDat Spacing X/Y/Z"; 1 for whatever is missing or unusable. With
// notes, a side file that is there but not a regular file (a FIFO, a folder) and every value
// that is given but unusable get a note.
VoxelSpacing readVoxelSpacing(const std::string& dataFile, std::vector<std::string>* notes = nullptr);

// The side file that gives that spacing (as readVoxelSpacing reads it back).
std::string voxelSpacingText(const VoxelSpacing& spacing);

// What kestrane-import knew of the scan behind a volume (section "Scan"): "Axes = patient" when
// x runs from the patient's right to left, y from back to front and z from head to feet;
// "Window Low" and "Window High" the scan's values that became 0 and 4095.
struct ScanFacts {
    bool axesKnown = false;
    double obliqueDegrees = 0.0;   // the axes are the patient's only roughly (oblique, tilted)
    bool windowKnown = false;   // a finite window with high above low
    double windowLow = 0.0;
    double windowHigh = 0.0;
    // The scan says its values are labels; known to the viewer's load only, not kept in the side file.
    bool labelIntent = false;
    // Where the voxels lie in the scan, for volumes read from one.
    ScanGeometry geometry;
};

// Nothing known for a side file (or section) without them.
ScanFacts readScanFacts(const std::string& dataFile);

// The section that gives those facts (as readScanFacts reads it back); empty when none is known.
std::string scanFactsText(const ScanFacts& facts);
