// One "Key: N kB" line of a /proc file such as /proc/meminfo or /proc/self/status.
#pragma once

#include <cstddef>

// The figure in bytes; false when the file or the key is missing.
bool procKilobytesField(const char* path, const char* key, size_t& bytes);
