/*
 * Turns a scan that was read and converted apart into a viewer volume. A path goes through
 * readScanVolumeFile, which reads it first, while a scan read already enters at readScanVolume.
 * Both end in prepareScanVolume, which moves the shown volume's samples into the load and then
 * attaches the rest of the series. The IsolatedScan is used up on the way.
 */
#include "import/scan_volume.h"

#include "import/conversion.h"
#include "import/isolated_scan.h"
#include "core/console.h"
#include "volume/load_progress.h"
#include "volume/volume_series.h"

#include <memory>
#include <new>

namespace {

// The returned function holds sizeCheck by reference, so it must not outlive the caller's object;
// it is made for a single readScanIsolated call. An empty check stays empty, so that the reader
// can tell there is none.
ConvertedSizeCheck convertedSizeCheck(const VolumeSizeCheck& sizeCheck)
{
    if (!sizeCheck)
        return ConvertedSizeCheck();
    return [&sizeCheck](const std::array<int64_t, 3>& size) {
        return sizeCheck(int(size[0]), int(size[1]), int(size[2]));
    };
}

// The other volumes of a series become texels beside the shown one, which the load prepared;
// without the memory for them only the shown one stays.
void keepSeries(IsolatedScan& scan, Volume& volume)
{
    if (scan.series.empty())
        return;
    // The length of each buffer copied below comes from the prepared volume, so prepareVolume must
    // have run before, and the other volumes must have the shown one's size.
    const size_t count = volume.voxelCount();
    try {
        auto series = std::make_shared<VolumeSeries>();
        series->shown = int(scan.shownVolume);
        series->volumes.resize(scan.series.size());
        for (size_t k = 0; k < scan.series.size(); ++k) {
            ConvertedTimeVolume& read = scan.series[k];
            SeriesVolume& kept = series->volumes[k];
            if (!read.samples)
                continue;   // the shown one
            kept.samples.assign(read.samples.get(), read.samples.get() + count);
            // Released as soon as it is copied, so that at most one volume's samples exist twice
            // at a time.
            read.samples.reset();
            texelsOfSamples(kept.samples.data(), count);
            if (read.values) {
                kept.values.samples.assign(read.values.get(), read.values.get() + count);
                read.values.reset();
                kept.values.offset = read.valueScale.offset;
                kept.values.step = read.valueScale.step;
                kept.values.span = read.valueScale.span;
            }
        }
        // Attached only once complete: an allocation that fails above leaves volume.series as it
        // was, not half filled.
        volume.series = std::move(series);
    } catch (const std::bad_alloc&) {
        printLine("- Not enough memory for the other volumes: only volume " + std::to_string(scan.shownVolume + 1) +
            " is kept.");
    }
    scan.series.clear();
}

bool prepareScanVolume(const std::string& path, IsolatedScan& scan, Volume& volume, std::string* error,
    SamplePassOutputs* outputs)
{
    // This comes first because it fills the volume whose voxel count keepSeries relies on; when it
    // fails, the series is not touched.
    if (!prepareVolume(path, preparedSamplesOf(scan.volume), volume, error, outputs))
        return false;
    keepSeries(scan, volume);
    return true;
}

}   // namespace

PreparedSamples preparedSamplesOf(ConvertedVolume& volume)
{
    const ConversionResult& result = volume.result;
    PreparedSamples prepared;
    prepared.sizeX = int32_t(result.size[0]);
    prepared.sizeY = int32_t(result.size[1]);
    prepared.sizeZ = int32_t(result.size[2]);
    prepared.spacingX = float(result.spacing[0]);
    prepared.spacingY = float(result.spacing[1]);
    prepared.spacingZ = float(result.spacing[2]);
    prepared.scan = scanFactsOf(result);
    prepared.samples = std::move(volume.samples);
    prepared.values = std::move(volume.values);
    prepared.valueOffset = volume.valueScale.offset;
    prepared.valueStep = volume.valueScale.step;
    prepared.valueSpan = volume.valueScale.span;
    return prepared;
}

ScanChoice viewerScanChoice;

bool readScanVolumeFile(const std::string& path, Volume& volume, std::string* error,
    const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)
{
    reportLoadProgress("Reading '" + path + "'", -1, true);
    IsolatedScan scan;
    try {
        ConversionRequest request;
        request.choice = viewerScanChoice;
        request.keepValues = true;
        scan = readScanIsolated(path, request, convertedSizeCheck(sizeCheck),
            [](const std::string& line) { reportLoadProgress(line); });
    } catch (const ImportError& failure) {
        reportReadFailure(failure.what(), error);
        return false;
    }
    return prepareScanVolume(path, scan, volume, error, outputs);
}

bool readScanVolume(const std::string& path, IsolatedScan& scan, Volume& volume, std::string* error,
    const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)
{
    // The check runs before anything is moved out of the scan, so a refused one is still whole for
    // the caller.
    const std::array<int64_t, 3>& size = scan.volume.result.size;
    if (sizeCheck)
        if (const std::string refusal = sizeCheck(int(size[0]), int(size[1]), int(size[2])); !refusal.empty()) {
            reportReadFailure(refusal, error);
            return false;
        }
    return prepareScanVolume(path, scan, volume, error, outputs);
}
