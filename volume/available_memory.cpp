#include "volume/available_memory.h"

#include "core/proc_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

// MemAvailable counts free memory and what the kernel can reclaim without swapping.
size_t availableMemoryBytes()
{
    size_t bytes = 0;
    if (procKilobytesField("/proc/meminfo", "MemAvailable", bytes))
        return bytes;
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return size_t(pages) > SIZE_MAX / size_t(pageSize) ? SIZE_MAX : size_t(pages) * size_t(pageSize);
}

bool fitsInMemory(size_t bytes)
{
    const size_t available = availableMemoryBytes();
    return available == 0 || bytes <= available;   // unknown: leave it to the allocator
}

std::string memoryRefusal(size_t bytes)
{
    return std::to_string(bytes >> 20) + " MB, more than the memory available now";
}
