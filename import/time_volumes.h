// The volumes of a scan that holds several (a series in time): which of them a read takes and
// what the console says of them. The first is always read, as the window is its own; the one
// chosen (ScanChoice::volume, from 1) is converted; all of them come when the viewer asks to
// keep them and the memory available now holds them. The readers and the isolated read use it.
#pragma once

#include "import/intensity_window.h"
#include "import/scan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VolumesToRead {
    std::vector<int64_t> indices;   // ascending and 0-based; the first is always among them
    bool all = false;               // every volume, to be kept together
    std::vector<std::string> notes;
};

// What the viewer keeps of every volume: its 12-bit samples and its values, 2 bytes each.
constexpr uint64_t keptBytesPerVoxel = 2 * sizeof(uint16_t);

// Refuses, naming the path, a chosen volume that the file does not hold.
void checkChosenVolume(const std::string& path, int64_t count, const ScanChoice& choice);

// The volumes of a file of count volumes, each of voxels samples taking fileBytes as the
// library reads it: all of them when kept and count * (fileBytes + keptBytesPerVoxel * voxels)
// fits the memory available now, else the first and the chosen one.
VolumesToRead volumesToRead(
    const std::string& path, int64_t count, uint64_t fileBytes, uint64_t voxels, const ScanChoice& choice);

// The samples of volume index as a scan of its own: the same grid, type and scaling.
Scan volumeOfScan(const Scan& scan, int64_t index);

// A volume of a series beside the one converted: its samples mapped through that one's window,
// and its own values (as ConvertedVolume holds them).
struct ConvertedTimeVolume {
    std::unique_ptr<uint16_t[]> samples;
    std::unique_ptr<uint16_t[]> values;
    ValueScale valueScale;
};
