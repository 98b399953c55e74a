/*
 * Converts a store's finest level to a volume file with one layer of chunks in memory at a time.
 * Unless the samples are taken as they are, the window is settled first, which may take a pass of
 * its own over the store; then each slab is read, converted and written in z order. The files are
 * committed only after the last slab.
 */
#include "import/store_to_dat.h"

#include "import/console.h"
#include "import/converted_files.h"
#include "import/conversion.h"
#include "import/window_source.h"
#include "import/zarr_input.h"

#include <algorithm>
#include <new>

namespace {

std::vector<char> rawSlab(const ZarrStore& store, int64_t z, int64_t slices)
{
    const std::array<int64_t, 3>& shape = store.levels.front().array.shape;
    // The store reader fails with ZarrError, while the callers of this conversion expect
    // ImportError.
    try {
        return readZarrBox(store, 0, {0, 0, z}, {shape[0], shape[1], slices});
    } catch (const ZarrError& error) {
        throw ImportError(error.what());
    }
}

// The window as the level read whole would get it, its percentiles counted slab by slab.
IntensityWindow slabWindow(const ZarrStore& store, const Scan& scan, const ConversionRequest& request)
{
    const int64_t depth = scan.size[2], step = storeSlabSlices(store);
    // The counts live in the function object: a further call on it with other percentiles reuses
    // them instead of reading the store again.
    return chooseWindow(scan, request, [&, counts = std::vector<uint64_t>()](double p1, double p2) mutable {
        if (counts.empty())
            for (int64_t z = 0; z < depth; z += step) {
                const std::vector<char> raw = rawSlab(store, z, std::min(step, depth - z));
                Scan slab = scan;
                slab.size[2] = std::min(step, depth - z);
                // The samples point into raw, which lasts for this turn of the loop only, so they
                // must be counted before it ends.
                slab.samples = raw.data();
                countStoredValues(slab, counts);
            }
        return countedPercentileWindow(scan, counts, p1, p2);
    });
}

}   // namespace

bool storeConvertsInSlabs(const ZarrStore& store, const ConversionRequest& request)
{
    const ZarrArray& finest = store.levels.front().array;
    if (std::find(finest.shape.begin(), finest.shape.end(), 1) != finest.shape.end())
        return false;
    if (storeTakenAsItIs(store, request) || request.windowGiven)
        return true;
    // What is left needs percentiles, and slab by slab these come from a count per stored value,
    // which Float32 samples do not get.
    return finest.type != ZarrType::Float32;
}

int64_t storeSlabSlices(const ZarrStore& store) { return store.levels.front().array.chunks[2]; }

void convertStoreToDat(const ZarrStore& store, const ConversionRequest& request)
{
    const Scan scan = describedStoreLevel(store, 0);
    const ConversionResult plan = planConversion(scan);
    const bool asItIs = storeTakenAsItIs(store, request);
    ConversionResult result = asItIs ? asItIsResult(store, plan) : plan;
    if (!asItIs)
        result.window = slabWindow(store, scan, request);
    ConvertedFiles files(request.output);
    files.writeSizes(result.size);
    ConvertingSlices slices(files, result.size);
    const int64_t depth = result.size[2], step = storeSlabSlices(store);
    const std::array<int64_t, 3>& shape = store.levels.front().array.shape;
    for (int64_t z = 0; z < depth; z += step) {
        // The last slab may be thinner: a depth of 100 with a step of 64 gives slabs of 64 and 36
        // slices.
        const int64_t count = std::min(step, depth - z);
        const std::vector<uint16_t> slab =
            convertedStoreBox(store, 0, {0, 0, z}, {shape[0], shape[1], count}, asItIs, result.window);
        slices.write(slab.data(), int(count));
    }
    endProgressLine();
    commitConvertedFiles(files, result);
}
