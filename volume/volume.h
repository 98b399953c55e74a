// The one scalar volume: samples in [0, 1], x fastest, then y, then z, and the reader of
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
#include <new>
#include <string>
#include <utility>
#include <vector>

class LabelTable;

// A vector that leaves new elements uninitialised: the cores touch a fresh buffer's pages first,
// where resize would zero all of them on one thread.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The samples as the intensity texture's texels (texels.h): what the graphics card gets, 2 bytes
// a voxel; densityOfTexel gives the value in [0, 1] that each stands for.
using SampleTexels = std::vector<uint16_t, UninitialisedAllocator<uint16_t>>;

// The memory a voxel takes while a ".dat" file is read: its sample, read and made a texel in place.
constexpr size_t readBytesPerVoxel = sizeof(uint16_t);

// The values of a scan opened directly, voxel by voxel as the samples: value = offset + q * step.
// Empty for ".dat" volumes, whose samples are all there is.
struct ScanValues {
    double offset = 0.0;
    double step = 0.0;
    double span = 0.0;   // the largest value less the smallest
    SampleTexels samples;
    bool known() const { return !samples.empty(); }
    double valueAt(size_t index) const { return offset + step * double(samples[index]); }
};

struct VolumeSeries;

struct Volume {
    SampleTexels samples;
    ScanValues values;
    int32_t sizeX = 1;
    int32_t sizeY = 1;
    int32_t sizeZ = 1;
    // Voxel spacing from the ".ini" side file; 1 when there is none.
    float spacingX = 1.0f;
    float spacingY = 1.0f;
    float spacingZ = 1.0f;
    // The patient's axes and the scan's values, where the converter wrote them beside it.
    ScanFacts scan;
    // The other volumes of a series in time (volume/volume_series.h); null for one volume.
    std::shared_ptr<VolumeSeries> series;
    // A label map's colours and names (volume/label_map.h); null for every other volume.
    std::shared_ptr<const LabelTable> labels;

    Volume()
        : samples(1, 0)
    {
    }
    size_t indexOf(int x, int y, int z) const
    {
        return size_t(x) + size_t(sizeX) * (size_t(y) + size_t(sizeY) * size_t(z));
    }
    const uint16_t* texelAt(int x, int y, int z) const { return samples.data() + indexOf(x, y, z); }
    float density(int x, int y, int z) const;
    // The texel of value (in [0, 1]) at (x, y, z).
    void setDensity(int x, int y, int z, float value);
    size_t voxelCount() const { return samples.size(); }
};

// A volume of the given sizes whose samples are the texels of densities (x fastest), which
// holds as many.
Volume volumeOfDensities(int sizeX, int sizeY, int sizeZ, const std::vector<float>& densities);

// The density a texel of the values stands for, as scale * texel / 65535 + offset: the
// scan's value as a fraction of its initial window (ScanFacts' windowLow..windowHigh), so that
// 0 and 1 are what the samples' densities make of that window and the values beyond it lie
// beyond 0..1. Scale 1 and offset 0 where the volume keeps no values or no window.
struct ValueDensity {
    double scale = 1.0;
    double offset = 0.0;
};
ValueDensity valueDensity(const Volume& volume);

extern Volume currentVolume;

// Looks at the sizes of a header before any sample is read: empty to go on, else why the
// volume cannot be used (for example the largest texture the driver takes).
using VolumeSizeCheck = std::function<std::string(int sizeX, int sizeY, int sizeZ)>;

// What the load needs besides the samples, made by the read in its one pass over them.
// The full-resolution volume of which the samples are a coarser level (a store's level read
// within the budgets), for the slice view: its sizes, and slices first and first + 1 across
// axis as intensity texels, x fastest (throws std::exception when they cannot be read).
// Slices may come from a cache of its bricks: the host memory it holds now, and its budget.
// The density of one of its voxels, for the pointer's readout (throws as twoSlices does).
struct FinerVolume {
    int size[3] = {0, 0, 0};
    std::function<std::vector<uint16_t>(int axis, int first)> twoSlices;   // empty: none
    std::function<float(int x, int y, int z)> densityAt;                  // set with twoSlices
    std::function<size_t()> cachedBytes;   // empty: no cache, each slice read as asked for
    size_t cacheBudget = 0;
};

struct SamplePassOutputs {
    BrickGrid brickGrid;   // as computeBrickGrid makes it
    FinerVolume finer;     // set by the store reader only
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
    // A scan's own values (none for ".dat" files).
    std::unique_ptr<uint16_t[]> values;
    double valueOffset = 0.0;
    double valueStep = 0.0;
    double valueSpan = 0.0;
};

// The rest of a ".dat" load for those samples: its console lines from "- Loading file" on, the
// texels, and the brick grid when outputs are given. Failures as readVolumeFile's.
bool prepareVolume(const std::string& path, PreparedSamples read, Volume& volume,
    std::string* error = nullptr, SamplePassOutputs* outputs = nullptr);

// The 12-bit samples of a ".dat" file made the intensity texels in place, as a load makes them.
void texelsOfSamples(uint16_t* samples, size_t count);

// "+ Error loading file." and the reason on the error stream, the reason in *error when given.
void reportReadFailure(const std::string& reason, std::string* error);
