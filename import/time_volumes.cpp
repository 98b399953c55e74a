/*
 * Decides which volumes of a multi-volume scan are read, and cuts a single one out afterwards.
 * volumesToRead refuses a bad choice first, then estimates the memory for all volumes if they are
 * to be kept, and otherwise falls back to the first one plus the chosen one, with a note for the
 * console. Volume numbers count from 1 in the choice and the messages, but from 0 in the indices
 * and in volumeOfScan.
 */
#include "import/time_volumes.h"

#include "volume/available_memory.h"

#include <cstdint>

namespace {

std::string volumesText(int64_t count)
{
    return count == 1 ? std::string("one volume") : std::to_string(count) + " volumes";
}

// What all volumes take in the reader and then in the viewer; SIZE_MAX past the address space.
size_t allVolumesBytes(int64_t count, uint64_t fileBytes, uint64_t voxels)
{
    // Each step is checked because a wrapped product would look small and pass the memory test.
    // Two volumes of 1000 voxels and 2000 file bytes give kept 4000, each 6000 and all 12000.
    uint64_t kept = 0, each = 0, all = 0;
    if (__builtin_mul_overflow(voxels, keptBytesPerVoxel, &kept) || __builtin_add_overflow(kept, fileBytes, &each) ||
        __builtin_mul_overflow(each, uint64_t(count), &all) || all > uint64_t(SIZE_MAX))
        return SIZE_MAX;
    return size_t(all);
}

}   // namespace

void checkChosenVolume(const std::string& path, int64_t count, const ScanChoice& choice)
{
    if (choice.volume >= 1 && choice.volume <= count)
        return;
    throw ImportError("'" + path + "' holds " + volumesText(count) + ": there is no volume " +
        std::to_string(choice.volume) + (count > 1 ? " (1 to " + std::to_string(count) + ")." : "."));
}

VolumesToRead volumesToRead(
    const std::string& path, int64_t count, uint64_t fileBytes, uint64_t voxels, const ScanChoice& choice)
{
    checkChosenVolume(path, count, choice);
    VolumesToRead read;
    const std::string holds = "The scan holds " + std::to_string(count) + " volumes";
    if (count > 1 && choice.keepVolumes) {
        const size_t bytes = allVolumesBytes(count, fileBytes, voxels);
        // SIZE_MAX marks a total that cannot be addressed, so it is ruled out before the memory is
        // consulted.
        if (bytes < SIZE_MAX && fitsInMemory(bytes)) {
            read.all = true;
            for (int64_t k = 0; k < count; ++k)
                read.indices.push_back(k);
            read.notes.push_back(holds + ", all kept: volume " + std::to_string(choice.volume) + " is shown.");
            return read;
        }
        read.notes.push_back("All " + std::to_string(count) + " volumes need " + memoryRefusal(bytes) + ": one is kept.");
    }
    // Choosing volume 3 gives indices 0 and 2, choosing volume 1 gives 0 alone: ascending, without
    // duplicates.
    read.indices.push_back(0);
    if (choice.volume > 1)
        read.indices.push_back(choice.volume - 1);
    if (count > 1)
        read.notes.push_back(holds + (choice.volume == 1 ? std::string(": the first one is converted.")
                                                         : ": volume " + std::to_string(choice.volume) + " is converted."));
    return read;
}

Scan volumeOfScan(const Scan& scan, int64_t index)
{
    Scan volume = scan;
    volume.notes.clear();
    volume.inputFiles.clear();
    volume.volumes.clear();
    volume.volumeCount = 1;
    if (index > 0 && size_t(index) < scan.volumes.size())
        volume.samples = scan.volumes[size_t(index)];
    return volume;
}
