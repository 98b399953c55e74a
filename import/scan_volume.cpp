#include "import/scan_volume.h"

#include "import/conversion.h"
#include "import/isolated_scan.h"
#include "volume/load_progress.h"

namespace {

ConvertedSizeCheck convertedSizeCheck(const VolumeSizeCheck& sizeCheck)
{
    if (!sizeCheck)
        return ConvertedSizeCheck();
    return [&sizeCheck](const std::array<int64_t, 3>& size) {
        return sizeCheck(int(size[0]), int(size[1]), int(size[2]));
    };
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
    return prepareVolume(path, preparedSamplesOf(scan.volume), volume, error, outputs);
}

bool readScanVolume(const std::string& path, IsolatedScan& scan, Volume& volume, std::string* error,
    const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)
{
    const std::array<int64_t, 3>& size = scan.volume.result.size;
    if (sizeCheck)
        if (const std::string refusal = sizeCheck(int(size[0]), int(size[1]), int(size[2])); !refusal.empty()) {
            reportReadFailure(refusal, error);
            return false;
        }
    return prepareVolume(path, preparedSamplesOf(scan.volume), volume, error, outputs);
}
