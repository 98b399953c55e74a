/*
 * Turns a scan in memory into the samples of the output volume and hands them to the file writer.
 * The plan comes first (sizes, axis order, spacing), then the window is chosen and stored in the
 * result, because the mapping reads it from there; a SampleWalk and a LinearMap drive the slice
 * loop. Narrow integer samples go through a lookup table, the others are computed one by one. In
 * convertScan the whole volume is in memory before an output file is created.
 */
#include "import/conversion.h"

#include "import/console.h"
#include "import/converted_files.h"
#include "import/window_source.h"
#include "volume/slice_worker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace {

// 12-bit values of every possible sample of a narrow integer type, looked up by index.
template <class T> std::vector<uint16_t> lookupTable(const LinearMap& map)
{
    // Index 0 stands for the type's lowest value: for int8_t the table has 256 entries and index 0
    // holds the mapped -128. mapSlice has to subtract the same number.
    constexpr int64_t lowest = std::numeric_limits<T>::min();
    std::vector<uint16_t> table(size_t(1) << (8 * sizeof(T)));
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = map(double(int64_t(i) + lowest));
    return table;
}

// One z slice of the reordered volume: rows of x, each read from the file with its own step.
template <class T>
void mapSlice(const T* samples, const SampleWalk& walk, int64_t z, const LinearMap& map,
    const std::vector<uint16_t>& table, uint16_t* out)
{
    // Has to match the condition in mapVolume: the table is filled for these types alone and stays
    // empty for others.
    constexpr bool narrow = std::is_integral_v<T> && sizeof(T) <= 2;
    constexpr int64_t lowest = std::numeric_limits<T>::min();
    for (int64_t y = 0; y < walk.size[1]; ++y) {
        // walk.first already lies at the far end of the reversed axes, so their negative steps
        // stay inside the file; a step of 0 reads the same sample again.
        const T* in = samples + (walk.first + y * walk.step[1] + z * walk.step[2]);
        const int64_t step = walk.step[0];
        for (int64_t x = 0; x < walk.size[0]; ++x, in += step) {
            if constexpr (narrow)
                *out++ = table[size_t(int64_t(*in) - lowest)];
            else
                *out++ = map(double(*in));
        }
    }
}

std::unique_ptr<uint16_t[]> allocateSamples(size_t count)
{
    try {
        // Plain new[] leaves the samples unset, which saves a pass over memory; mapVolume then
        // writes each of them.
        return std::unique_ptr<uint16_t[]>(new uint16_t[count]);
    } catch (const std::bad_alloc&) {
        throw ImportError("Not enough memory for the " + std::to_string(count) + " converted samples.");
    }
}

// Every z slice of the reordered volume, mapped on several threads.
std::unique_ptr<uint16_t[]> mapVolume(const Scan& scan, const SampleWalk& walk, const LinearMap& map)
{
    const size_t slice = size_t(walk.size[0]) * size_t(walk.size[1]);
    std::unique_ptr<uint16_t[]> out = allocateSamples(slice * size_t(walk.size[2]));
    withSampleType(scan.type, [&](auto* typed) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
        std::vector<uint16_t> table;
        if constexpr (std::is_integral_v<T> && sizeof(T) <= 2)
            table = lookupTable<T>(map);
        const T* samples = static_cast<const T*>(scan.samples);
        // Each call writes a slice-sized range of its own at slice * z, so the threads share no
        // output; samples, walk, map and table are only read.
        forEachSlice(
            int(walk.size[2]), scan.voxelCount(),
            [&](int z) { mapSlice(samples, walk, z, map, table, out.get() + slice * size_t(z)); }, [](int) {});
    });
    return out;
}

void writeVolume(const ConvertedVolume& volume, ConvertedFiles& files)
{
    const std::array<int64_t, 3>& size = volume.result.size;
    const size_t slice = size_t(size[0]) * size_t(size[1]);
    const int slices = int(size[2]);
    files.writeSizes(size);
    int shownPercent = -1;
    for (int z = 0; z < slices; ++z) {
        files.writeSamples(volume.samples.get() + slice * size_t(z), slice);
        // One report per percent: a log of a large scan gets 101 of them, not one per slice.
        const int percent = slicePercent(z, slices);
        if (percent != shownPercent) {
            shownPercent = percent;
            printProgress("Converting", percent);
        }
    }
    endProgressLine();
}

}   // namespace

std::string obliqueNote(double degrees)
{
    // Written as a negation so that NaN gives no note either. planConversion passes whole degrees:
    // 0.6 has become 1 and is noted, 0.4 has become 0 and is not.
    if (!(degrees >= 1.0))
        return "";
    return "oblique by " + numberText(degrees) + (degrees == 1.0 ? " degree" : " degrees") +
        ": shown in the scan's own axes";
}

ScanFacts scanFactsOf(const ConversionResult& result)
{
    ScanFacts facts;
    facts.axesKnown = result.axesKnown;
    facts.obliqueDegrees = result.obliqueDegrees;
    facts.labelIntent = result.labelIntent;
    facts.windowKnown = result.window.high > result.window.low;
    facts.windowLow = result.window.low;
    facts.windowHigh = result.window.high;
    facts.geometry.fileSize = result.fileSize;
    facts.geometry.order = result.order;
    facts.geometry.placement = result.placement;
    return facts;
}

// Looks at the file's sizes, before an axis of one sample is doubled. The upper bound is what the
// two bytes per axis of the file header can hold.
void checkVolumeSize(const std::array<int64_t, 3>& size)
{
    for (int64_t n : size) {
        if (n > largestVolumeAxis)
            throw ImportError(
                "The scan has " + sizeText(size) + " samples: a volume holds at most 65535 along an axis.");
        if (n < 1)
            throw ImportError("The scan has " + sizeText(size) + " samples: it holds none along an axis.");
    }
}

ConversionResult planConversion(const Scan& scan)
{
    checkVolumeSize(scan.size);
    ConversionResult result;
    result.order = uprightAxisOrder(scan);
    result.axesKnown = scan.oriented;
    result.labelIntent = scan.labelIntent;
    // Taken from the same walk as the mapping uses, so that the planned size and the written
    // samples agree: a file axis of 1 counts as 2 here.
    result.size = sampleWalk(scan.size, result.order).size;
    result.fileSize = scan.size;
    result.placement = scan.placement;
    for (int axis = 0; axis < 3; ++axis)
        result.spacing[axis] = scan.spacing[result.order.fileAxis[axis]];
    printLine(scan.oriented ? "- Axes: " + describeAxisOrder(result.order) +
                " (x from the patient's right to left, y from back to front, z from head to feet)."
                            : "- Axes: as in the file (it gives no patient orientation).");
    // The larger of the two angles counts: axes 3.2 degrees off with a tilt of 12.4 give 12.
    result.obliqueDegrees = std::round(std::max(obliqueDegrees(scan, result.order), scan.tiltDegrees));
    if (const std::string note = obliqueNote(result.obliqueDegrees); !note.empty())
        printLine("- The scan is " + note + ".");
    if (result.size != scan.size)
        printLine("- One slice: the volume holds it twice, a slab one slice thick.");
    return result;
}

ConvertedVolume mapScan(const Scan& scan, const ConversionRequest& request, const ConversionResult& plan)
{
    return mapScan(scan, request, plan, 0);
}

ConvertedVolume mapScan(const Scan& scan, const ConversionRequest& request, const ConversionResult& plan, int64_t volume)
{
    ConvertedVolume converted;
    converted.result = plan;
    // Has to be set before mapTimeVolume, which takes the window from converted.result. It is
    // chosen from the scan as given, not from the volume asked for.
    converted.result.window = chooseWindow(scan, request);
    ConvertedTimeVolume mapped = mapTimeVolume(scan, volume, request, converted.result);
    converted.samples = std::move(mapped.samples);
    converted.values = std::move(mapped.values);
    converted.valueScale = mapped.valueScale;
    return converted;
}

ConvertedTimeVolume mapTimeVolume(
    const Scan& scan, int64_t volume, const ConversionRequest& request, const ConversionResult& converted)
{
    // Volume 0 is the scan itself and needs no extraction; another one lives in this local, which
    // keeps the reference below valid until the return.
    const Scan one = volume == 0 ? Scan() : volumeOfScan(scan, volume);
    const Scan& source = volume == 0 ? scan : one;
    ConvertedTimeVolume mapped;
    const SampleWalk walk = sampleWalk(source.size, converted.order);
    mapped.samples = mapVolume(source, walk, linearMap(source, converted.window));
    if (request.keepValues)
        mapped.values = mapVolume(source, walk, valueMap(source, mapped.valueScale));
    return mapped;
}

void writeConvertedVolume(const std::string& output, const ConvertedVolume& volume)
{
    // When a write or the commit throws, the destructor of this object removes the temporary
    // files.
    ConvertedFiles files(output);
    writeVolume(volume, files);
    const std::array<double, 3>& spacing = volume.result.spacing;
    files.commit(spacing, scanFactsOf(volume.result));
    printLine("- Wrote '" + files.datPath() + "' (" + sizeText(volume.result.size) + ", spacing " +
        numberText(spacing[0]) + " x " + numberText(spacing[1]) + " x " + numberText(spacing[2]) + ") and '" +
        files.iniPath() + "'.");
}

ConversionResult convertScan(const Scan& scan, const ConversionRequest& request)
{
    ConvertedVolume volume = mapScan(scan, request, planConversion(scan));
    writeConvertedVolume(request.output, volume);
    return volume.result;
}
