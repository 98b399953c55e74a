// The ".ini" side file of a volume: a minimal INI reader (sections, key = value, ';' and '#'
// comments, names compared without regard to case) and the voxel spacing it may give.
// What the spacing is used for is left to the renderer.
#pragma once

#include <filesystem>
#include <string>

// The string value of key in section, or fallback when the file, section or key is missing.
// Surrounding blanks and one pair of matching quotes are removed from the value.
std::string readIniString(const std::filesystem::path& file, const std::string& section,
    const std::string& key, const std::string& fallback);

// The side file of a data file: same directory and base name, extension ".ini".
std::filesystem::path sideFilePath(const std::string& dataFile);

// A spacing value as written in the side file: a finite number above 0, else 1.
float parseSpacing(const std::string& text);

struct VoxelSpacing {
    float x = 1.0f;
    float y = 1.0f;
    float z = 1.0f;
};

// Section "DatFile", keys "oldDat Spacing X/Y/Z"; 1 for whatever is missing or unusable.
VoxelSpacing readVoxelSpacing(const std::string& dataFile);

// The side file that gives that spacing (as readVoxelSpacing reads it back).
std::string voxelSpacingText(const VoxelSpacing& spacing);
