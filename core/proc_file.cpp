/*
 * Scans a text file line by line for one key and converts its figure from kB to bytes.
 */
#include "core/proc_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

bool procKilobytesField(const char* path, const char* key, size_t& bytes)
{
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    const size_t keyLength = std::strlen(key);
    char line[256];
    unsigned long long kilobytes = 0;
    bool found = false;
    // The colon must follow at once, so a key that merely begins a longer name does not match.
    while (!found && std::fgets(line, sizeof line, file))
        found = std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':' &&
            std::sscanf(line + keyLength + 1, " %llu kB", &kilobytes) == 1;
    std::fclose(file);
    // Without a match bytes keeps its old value; a figure too large for size_t becomes SIZE_MAX.
    if (found)
        bytes = kilobytes > SIZE_MAX / 1024 ? SIZE_MAX : size_t(kilobytes * 1024);
    return found;
}
