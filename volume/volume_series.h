// The volumes of a series in time that a volume keeps beside the one it shows (a 4D scan opened
// in the viewer): their texels and values in memory, and the exchange that shows another one.
// Only the samples change hands: sizes, spacing and the scan's facts are the series' own.
// Uploading what was exchanged is scene/volume_in_time.h's; no GL here.
#pragma once

#include "volume/volume.h"

#include <string>
#include <vector>

struct SeriesVolume {
    SampleTexels samples;
    ScanValues values;
};

struct VolumeSeries {
    // Every volume in the series' order; the shown one's are the Volume's own and empty here.
    std::vector<SeriesVolume> volumes;
    int shown = 0;   // 0-based
};

// 1 for a volume without a series.
int seriesVolumeCount(const Volume& volume);
// 0-based.
int shownSeriesVolume(const Volume& volume);
// Makes volume index (0-based, taken modulo the count, so that stepping past either end wraps)
// the volume's samples and values; false when it is shown already.
bool showSeriesVolume(Volume& volume, int index);
// "volume 3 of 20", or "" without a series.
std::string seriesPositionText(const Volume& volume);
