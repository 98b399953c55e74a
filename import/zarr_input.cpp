/*
 * Turns one level of an OME-Zarr store, a slab of its slices or a box of voxels into 12-bit
 * samples. A store is opened, its level described as a Scan and planned, and the raw bytes read;
 * storeTakenAsItIs then decides between copying them unchanged and mapping them through a window.
 * ZarrError is rethrown as ImportError along the way, so callers handle one kind of failure.
 */
#include "import/zarr_input.h"

#include "import/console.h"

#include <algorithm>
#include <cstring>

namespace {

SampleType sampleTypeOf(ZarrType type)
{
    switch (type) {
    case ZarrType::UInt8:
        return SampleType::UInt8;
    case ZarrType::UInt16:
        return SampleType::UInt16;
    case ZarrType::Int16:
        return SampleType::Int16;
    // Float32 leaves the switch for the return below it, which also gives the function a value on
    // every path.
    case ZarrType::Float32:
        break;
    }
    return SampleType::Float32;
}

// The finest level's extent over this level's voxels along each axis.
std::array<double, 3> spacingOfLevel(const ZarrStore& store, size_t level)
{
    const ZarrLevel& finest = store.levels.front();
    const ZarrArray& array = store.levels[level].array;
    std::array<double, 3> spacing{};
    // Dividing the extent by this level's own count stays exact where halving rounds: 301 voxels
    // of 1.0 halved to 151 get a spacing of 301 / 151, about 1.993, not 2.
    for (size_t axis = 0; axis < 3; ++axis)
        spacing[axis] = finest.scale[axis] * double(finest.array.shape[axis]) / double(array.shape[axis]);
    return spacing;
}

// Running out of memory becomes an ImportError naming the level, since the size of the level read
// is the likely cause.
std::vector<char> levelSamples(const ZarrStore& store, size_t level)
{
    try {
        return readZarrLevel(store, level);
    } catch (const ZarrError& error) {
        throw ImportError(error.what());
    } catch (const std::bad_alloc&) {
        throw ImportError(
            "Not enough memory for level " + std::to_string(level) + " of the store '" + store.root + "'.");
    }
}

// The samples must be uint16 already, which callers establish with storeTakenAsItIs. The size of
// the result is the plan's, so the plan has to describe exactly the voxels passed in.
ConvertedVolume twelveBitVolume(
    const ZarrStore& store, const ConversionResult& plan, std::vector<char> samples)
{
    ConvertedVolume volume;
    volume.result = asItIsResult(store, plan);
    const size_t count = samples.size() / sizeof(uint16_t);
    // The array starts uninitialised and the copy fills it completely. Until the return, both the
    // raw bytes and the copy are held, 4 bytes per voxel together.
    volume.samples.reset(new uint16_t[count]);
    std::memcpy(volume.samples.get(), samples.data(), samples.size());
    return volume;
}

}   // namespace

ZarrStore openStoreForImport(const std::string& path)
{
    try {
        return openZarrStore(path);
    } catch (const ZarrError& error) {
        throw ImportError(error.what());
    }
}

// Leaves the scan's samples unset: whoever wants to map it has to set them first.
Scan describedStoreLevel(const ZarrStore& store, size_t level)
{
    const ZarrArray& array = store.levels.at(level).array;
    Scan scan;
    scan.size = array.shape;
    scan.spacing = spacingOfLevel(store, level);
    scan.type = sampleTypeOf(array.type);
    scan.inputFiles = {store.root};
    printLine(std::string("- OME-Zarr store, ") + sampleTypeName(scan.type) + ", level " +
        std::to_string(level) + " of " + std::to_string(store.levels.size()) + ": " + sizeText(scan.size) +
        " samples of " + numberText(scan.spacing[0]) + " x " + numberText(scan.spacing[1]) + " x " +
        numberText(scan.spacing[2]) + ".");
    return scan;
}

ConversionResult asItIsResult(const ZarrStore& store, const ConversionResult& plan)
{
    ConversionResult result = plan;
    result.axesKnown = store.axesKnown;
    // Without a recorded window the plan's own stays in the result.
    if (store.windowGiven)
        result.window = {store.windowLow, store.windowHigh};
    return result;
}

ConvertedVolume convertStoreLevel(const ZarrStore& store, size_t level, const ConversionRequest& request)
{
    Scan scan = describedStoreLevel(store, level);
    const ConversionResult plan = planConversion(scan);
    std::vector<char> samples = levelSamples(store, level);
    if (storeTakenAsItIs(store, request))
        return twelveBitVolume(store, plan, std::move(samples));
    // The scan merely points into the vector, which must therefore live until mapScan returns.
    scan.samples = samples.data();
    return mapScan(scan, request, plan);
}

ConvertedVolume convertStoreSlab(
    const ZarrStore& store, size_t level, int64_t firstZ, int64_t countZ, ZarrReadCount& counted)
{
    // A default request gives no window, so the answer depends on the store alone.
    if (!storeTakenAsItIs(store, ConversionRequest()))
        throw ImportError("The store '" + store.root +
            "' holds no 12-bit samples of kestrane-import: a part of it alone cannot be mapped as the whole "
            "level would be. Convert it with kestrane-import first.");
    const Scan scan = describedStoreLevel(store, level);
    ConversionResult plan = planConversion(scan);
    // The plan was made for the whole level and twelveBitVolume takes its size from there: 16
    // slices of a 151 x 185 x 158 level become 151 x 185 x 16.
    plan.size[2] = countZ;
    std::vector<char> samples;
    try {
        samples = readZarrBox(store, level, {0, 0, firstZ}, {scan.size[0], scan.size[1], countZ}, &counted);
    } catch (const ZarrError& error) {
        throw ImportError(error.what());
    } catch (const std::bad_alloc&) {
        // The last slice is named inclusively: 16 slices from 32 read as "32 to 47".
        throw ImportError("Not enough memory for slices " + std::to_string(firstZ) + " to " +
            std::to_string(firstZ + countZ - 1) + " of the store '" + store.root + "'.");
    }
    return twelveBitVolume(store, plan, std::move(samples));
}

// The type of the finest level stands for that of the others. A window given by the user forces
// mapping even for 12-bit samples.
bool storeTakenAsItIs(const ZarrStore& store, const ConversionRequest& request)
{
    return store.twelveBitSamples && store.levels.front().array.type == ZarrType::UInt16 &&
        !request.windowGiven;
}

// Pass asItIs as storeTakenAsItIs answers: the bytes are then copied unconverted, which fits the
// result only if stored samples are 2 bytes wide. The window is not looked at in that case.
std::vector<uint16_t> convertedStoreBox(const ZarrStore& store, size_t level,
    const std::array<int64_t, 3>& first, const std::array<int64_t, 3>& extent, bool asItIs,
    const IntensityWindow& window)
{
    std::vector<char> raw;
    try {
        raw = readZarrBox(store, level, first, extent);
    } catch (const ZarrError& error) {
        throw ImportError(error.what());
    }
    Scan scan;
    scan.type = sampleTypeOf(store.levels.at(level).array.type);
    const size_t count = raw.size() / sampleTypeBytes(scan.type);
    std::vector<uint16_t> samples(count);
    if (asItIs) {
        std::memcpy(samples.data(), raw.data(), raw.size());
        return samples;
    }
    const LinearMap map = linearMap(scan, window);
    // The typed pointer serves to name the sample type T and is never read through.
    withSampleType(scan.type, [&](auto* typed) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
        for (size_t i = 0; i < count; ++i) {
            T value;
            // Copying the bytes out avoids reading the char buffer through a pointer of another
            // type.
            std::memcpy(&value, raw.data() + i * sizeof(T), sizeof(T));
            samples[i] = map(double(value));
        }
    });
    return samples;
}

// Levels are tried from the finest on, so the first that fits wins: with at most 10,000,000
// voxels, 301 x 370 x 316 (35,192,920) is passed over for 151 x 185 x 158 (4,413,730). The
// fallback can exceed the limits, and it needs a store with at least one level.
size_t finestStoreLevelWithin(const ZarrStore& store, size_t maxVoxels)
{
    for (size_t level = 0; level < store.levels.size(); ++level) {
        const ZarrArray& array = store.levels[level].array;
        const int64_t longest = *std::max_element(array.shape.begin(), array.shape.end());
        if (array.voxelCount() <= maxVoxels && longest <= largestVolumeAxis)
            return level;
    }
    return store.levels.size() - 1;
}
