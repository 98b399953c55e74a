// Scans as the viewer's volumes: read and converted by the isolated reader (isolated_scan.h),
// with the converter's window and upright axes, then prepared as a ".dat" load prepares its
// samples, with the scan's spacing in place of a side file. The viewer's load sequence takes
// this reader for scans and the ".dat" reader for everything else.
#pragma once

#include "import/conversion.h"
#include "import/isolated_scan.h"
#include "import/scan.h"
#include "volume/volume.h"

#include <string>

// The choice among what a scan's path holds (the DICOM series) for the scans read next.
extern ScanChoice viewerScanChoice;

// The contract of readVolumeFile (volume.h): the reader's lines, then those of a ".dat" load;
// a refused scan prints "+ Error loading file." and its reason and leaves volume as it was.
bool readScanVolumeFile(const std::string& path, Volume& volume, std::string* error = nullptr,
    const VolumeSizeCheck& sizeCheck = VolumeSizeCheck(), SamplePassOutputs* outputs = nullptr);

// The converted volume's samples, sizes, spacing and facts as a load prepares them (they are moved).
PreparedSamples preparedSamplesOf(ConvertedVolume& volume);

// The rest of readScanVolumeFile for a scan read already by readScanIsolated: the size check,
// then the lines and samples of a ".dat" load.
bool readScanVolume(const std::string& path, IsolatedScan& scan, Volume& volume, std::string* error = nullptr,
    const VolumeSizeCheck& sizeCheck = VolumeSizeCheck(), SamplePassOutputs* outputs = nullptr);
