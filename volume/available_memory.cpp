#include "volume/available_memory.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

// MemAvailable counts free memory and what the kernel can reclaim without swapping.
size_t availableMemoryBytes()
{
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kilobytes = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
        std::fclose(meminfo);
        if (found)
            return kilobytes > SIZE_MAX / 1024 ? SIZE_MAX : size_t(kilobytes * 1024);
    }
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
