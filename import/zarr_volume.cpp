/*
 * Loads an OME-Zarr store into the viewer's Volume at the finest level that the texture budget and
 * host memory allow. The store is opened, a level chosen and size-checked, its samples converted,
 * and the result handed to prepareStoreVolume, which builds the volume. When a coarser level is
 * read, functions that fetch slices of level 0 on demand travel along in StoreLevelRead and reach
 * the caller through the outputs. Reading and preparing are separate steps, joined by
 * readStoreVolumeFileAt.
 */
#include "import/zarr_volume.h"

#include "import/console.h"
#include "import/scan_volume.h"
#include "import/store_bricks.h"
#include "import/zarr_input.h"
#include "volume/available_memory.h"
#include "volume/texture_budget.h"
#include "volume/load_progress.h"
#include "volume/texels.h"

#include <algorithm>
#include <new>

// Stays -1 until a store's volume has been prepared; a failed load leaves the earlier value.
int loadedStoreLevel = -1;
// In bytes; 0 means that the memory available is asked for instead.
size_t hostMemoryOption = 0;

namespace {

// While a level is read: its samples as stored, the converted ones and the volume's texels.
size_t readBytesPerVoxelOf(const ZarrStore& store)
{
    // A uint16 store needs 2 + 4 = 6 bytes per voxel, a float32 one 4 + 4 = 8.
    return zarrTypeBytes(store.levels.front().array.type) + 2 * sizeof(uint16_t);
}

// Without the option each call asks the system anew, so two calls may give different limits.
size_t hostMemory() { return hostMemoryOption != 0 ? hostMemoryOption : availableMemoryBytes(); }

// Why the level finer than the one read is not: its texels or its read.
std::string whyNotFiner(const ZarrStore& store, size_t level)
{
    // Needs a level above 0, since level - 1 is unsigned and would wrap.
    const ZarrArray& finer = store.levels[level - 1].array;
    const size_t texels = finer.voxelCount() * sizeof(uint16_t);
    const std::string start = "- Reading level " + std::to_string(level) + " of the store: level " +
        std::to_string(level - 1) + " (" + sizeText(finer.shape) + ") would take ";
    if (texels > textureBudget())
        return start + std::to_string(texels >> 20) + " MB of textures, more than the " +
            std::to_string(textureBudget() >> 20) + " MB for them.";
    return start + std::to_string((finer.voxelCount() * readBytesPerVoxelOf(store)) >> 20) +
        " MB while read, more than the " + std::to_string(hostMemory() >> 20) + " MB of host memory.";
}

// The finest level's slices for the slice view of a coarser one, read on demand and converted
// as the level was; none where a pair of its largest slices would take more than a quarter of
// the host memory while read.
FinerVolume finestLevelSlices(const ZarrStore& store, const ConvertedVolume& converted)
{
    FinerVolume finer;
    const std::array<int64_t, 3> shape = store.levels.front().array.shape;
    // The largest slice may lie across any axis. For 512 x 512 x 300 it is 512 * 512 = 262,144
    // voxels, and a pair from a uint16 store takes 2 * 262,144 * 6 bytes, 3 MB.
    const size_t largestSlice = size_t(std::max({shape[0] * shape[1], shape[0] * shape[2], shape[1] * shape[2]}));
    const size_t pairBytes = 2 * largestSlice * readBytesPerVoxelOf(store);
    if (pairBytes > hostMemory() / 4) {
        printLine("- The slice view shows the level read: two slices of level 0 would take " +
            std::to_string(pairBytes >> 20) + " MB while read.");
        return finer;
    }
    for (int axis = 0; axis < 3; ++axis)
        finer.size[axis] = int(shape[size_t(axis)]);
    // The default request matches the one readStoreLevel converts with, so slices and level get
    // the same treatment.
    const bool asItIs = storeTakenAsItIs(store, ConversionRequest());
    const IntensityWindow window = converted.result.window;
    // Store and window are captured by value because the function outlives the caller's store and
    // the converted level. Each call reads a box of a single voxel.
    finer.densityAt = [store, asItIs, window](int x, int y, int z) {
        return densityOfTexel(storeBoxTexels(store, 0, {x, y, z}, {1, 1, 1}, asItIs, window).front());
    };
    // Slices next to the last come from the bricks already read, within the same quarter.
    CachedSlices cached = cachedStoreSlices(store, asItIs, window, hostMemory() / 4);
    // An empty twoSlices means that no cache was set up; the uncached reader below then takes
    // over.
    if (cached.twoSlices) {
        finer.twoSlices = std::move(cached.twoSlices);
        finer.cachedBytes = std::move(cached.cachedBytes);
        finer.cacheBudget = hostMemory() / 4;
        return finer;
    }
    // Axis 2 and first 10 read the full x and y extent of slices 10 and 11. The box must stay
    // inside the level, so first can be at most the axis length less 2.
    finer.twoSlices = [store, shape, asItIs, window](int axis, int first) {
        std::array<int64_t, 3> from{0, 0, 0}, extent = shape;
        from[size_t(axis)] = first;
        extent[size_t(axis)] = 2;
        return storeBoxTexels(store, 0, from, extent, asItIs, window);
    };
    return finer;
}

}   // namespace

// Both budgets are turned into voxels and the smaller one decides: 2 GB of textures hold
// 1,073,741,824, but 3 GB of host memory at 6 bytes hold 536,870,912.
size_t finestFittingStoreLevel(const ZarrStore& store)
{
    const size_t byTextures = textureBudget() / sizeof(uint16_t);
    const size_t byMemory = hostMemory() / readBytesPerVoxelOf(store);
    return finestStoreLevelWithin(store, std::min(byTextures, byMemory));
}

size_t storeLevelToRead(const ZarrStore& store)
{
    const size_t level = finestFittingStoreLevel(store);
    if (level > 0)
        printLine(whyNotFiner(store, level));
    return level;
}

StoreLevelRead readStoreLevel(const std::string& path, const ZarrStore& store, size_t level)
{
    StoreLevelRead read;
    read.path = path;
    read.level = level;
    read.converted = convertStoreLevel(store, level, ConversionRequest());
    // Comes after the conversion because the slices are mapped through the window it settled on.
    // Level 0 has nothing finer to offer.
    if (level > 0)
        read.finer = finestLevelSlices(store, read.converted);
    return read;
}

// Takes the read by value so that its finer slices can be moved out. They are handed over after
// prepareVolume has succeeded, and dropped when the caller wants no outputs.
bool prepareStoreVolume(StoreLevelRead read, Volume& volume, std::string* error, SamplePassOutputs* outputs)
{
    if (!prepareVolume(read.path, preparedSamplesOf(read.converted), volume, error, outputs))
        return false;
    if (outputs != nullptr)
        outputs->finer = std::move(read.finer);
    loadedStoreLevel = int(read.level);
    return true;
}

bool readStoreVolumeFile(const std::string& path, Volume& volume, std::string* error,
    const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)
{
    return readStoreVolumeFileAt(path, storeLevelToRead, volume, error, sizeCheck, outputs);
}

// The level comes from chooseLevel, which must return an existing one as it indexes the levels
// directly. Failures while opening, choosing or reading are reported and give false.
bool readStoreVolumeFileAt(const std::string& path, const std::function<size_t(const ZarrStore&)>& chooseLevel,
    Volume& volume, std::string* error, const VolumeSizeCheck& sizeCheck, SamplePassOutputs* outputs)
{
    printLine("- Reading '" + path + "' ...");
    reportLoadProgress("Reading '" + path + "'", -1, true);
    StoreLevelRead read;
    try {
        const ZarrStore store = openStoreForImport(path);
        const size_t level = chooseLevel(store);
        const std::array<int64_t, 3>& size = store.levels[level].array.shape;
        // Asked before any samples are read, so a refused size costs no more than the metadata. An
        // empty text means accepted.
        if (sizeCheck)
            if (const std::string refusal = sizeCheck(int(size[0]), int(size[1]), int(size[2]));
                !refusal.empty())
                throw ImportError(refusal);
        reportLoadProgress("Reading level " + std::to_string(level) + " of the store");
        read = readStoreLevel(path, store, level);
    } catch (const ImportError& failure) {
        reportReadFailure(failure.what(), error);
        return false;
    } catch (const std::bad_alloc&) {
        reportReadFailure("Not enough memory for the level of the store '" + path + "'.", error);
        return false;
    }
    // The store is closed over by copies alone at this point, so leaving the try block's scope
    // does not disturb the finer slices.
    return prepareStoreVolume(std::move(read), volume, error, outputs);
}
