// The one scalar volume: float samples in [0, 1], x fastest, then y, then z, and the reader of
// ".dat" files (three little-endian 16-bit sizes, then 16-bit samples with 12 significant bits).
// Textures, gradients and the load sequence live in gradients.h and data_set.h.
#pragma once

#include "volume/available_memory.h"
#include "volume/brick_grid.h"
#include "volume/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Volume {
    std::vector<float> samples;
    int32_t sizeX = 1;
    int32_t sizeY = 1;
    int32_t sizeZ = 1;
    // Voxel spacing from the ".ini" side file; 1 when there is none.
    float spacingX = 1.0f;
    float spacingY = 1.0f;
    float spacingZ = 1.0f;
    // The patient's axes and the scan's values, where the converter wrote them beside it.
    ScanFacts scan;

    Volume()
        : samples(1, 0.0f)
    {
    }
    float* sampleAt(int x, int y, int z);
    const float* sampleAt(int x, int y, int z) const;
    float* firstSample() { return samples.data(); }
    size_t voxelCount() const { return samples.size(); }
};

extern Volume currentVolume;

// Looks at the sizes of a header before any sample is read: empty to go on, else why the
// volume cannot be used (for example the largest texture the driver takes).
using VolumeSizeCheck = std::function<std::string(int sizeX, int sizeY, int sizeZ)>;

// The samples once more as the texels of the intensity texture (see texels.h), made in the same
// pass as the floats, in the buffer the file was read into.
struct IntensityTexels {
    std::unique_ptr<uint16_t[]> data;
    size_t count = 0;
};

// The same texels made from the float samples of a volume.
IntensityTexels intensityTexelsOf(const Volume& volume);

// What the load needs besides the floats, made by the read in its one pass over the samples.
struct SamplePassOutputs {
    IntensityTexels texels;
    BrickGrid brickGrid;   // as computeBrickGrid makes it
};

// Reads the file into volume, printing the progress lines. Only a regular file is read. On
// failure prints "+ Error loading file." and the reason on the error stream, stores the reason
// in *error (when given), leaves volume exactly as it was and returns false. A file shorter
// than its header says loads with zeros and one warning line naming the missing samples. Fills
// *outputs too when given (left as they were on failure).
bool readVolumeFile(const std::string& path, Volume& volume, std::string* error = nullptr,
    const VolumeSizeCheck& sizeCheck = VolumeSizeCheck(), SamplePassOutputs* outputs = nullptr);

// Any reader of a volume with the contract of readVolumeFile (the ".dat" reader, the scan reader).
using VolumeFileReader = std::function<bool(const std::string& path, Volume& volume, std::string* error,
    const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)>;

// Samples that another reader made as a ".dat" file holds them (12 significant bits, x fastest).
struct PreparedSamples {
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    float spacingX = 1.0f, spacingY = 1.0f, spacingZ = 1.0f;
    ScanFacts scan;
    std::unique_ptr<uint16_t[]> samples;
};

// The rest of a ".dat" load for those samples: its console lines from "- Loading file" on, the
// floats, and the texels and brick grid when outputs are given. Failures as readVolumeFile's.
bool prepareVolume(const std::string& path, PreparedSamples read, Volume& volume,
    std::string* error = nullptr, SamplePassOutputs* outputs = nullptr);

// "+ Error loading file." and the reason on the error stream, the reason in *error when given.
void reportReadFailure(const std::string& reason, std::string* error);
