/*
 * Swaps the samples and values a Volume shows with those waiting in its VolumeSeries. The index in
 * shown names the slot that lent its data, so it changes together with the swaps.
 */
#include "volume/volume_series.h"

#include <utility>

int seriesVolumeCount(const Volume& volume) { return volume.series ? int(volume.series->volumes.size()) : 1; }

int shownSeriesVolume(const Volume& volume) { return volume.series ? volume.series->shown : 0; }

bool showSeriesVolume(Volume& volume, int index)
{
    const int count = seriesVolumeCount(volume);
    // With 20 volumes, index -1 leaves remainder -1, and adding the count gives 19.
    index = ((index % count) + count) % count;
    if (!volume.series || index == volume.series->shown)
        return false;
    VolumeSeries& series = *volume.series;
    SeriesVolume& shown = series.volumes[size_t(series.shown)];
    // The old volume returns to its own slot before the next one is taken.
    std::swap(shown.samples, volume.samples);
    std::swap(shown.values, volume.values);
    SeriesVolume& next = series.volumes[size_t(index)];
    std::swap(next.samples, volume.samples);
    std::swap(next.values, volume.values);
    series.shown = index;
    return true;
}

std::string seriesPositionText(const Volume& volume)
{
    if (!volume.series)
        return "";
    return "volume " + std::to_string(volume.series->shown + 1) + " of " + std::to_string(seriesVolumeCount(volume));
}
