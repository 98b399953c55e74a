/*
 * Gives a sample type's printed name and its size in bytes.
 */
#include "import/scan.h"

const char* sampleTypeName(SampleType type)
{
    // Indexed by the enum's value: keep SampleType's order.
    static const char* const names[] = {"uint8", "int8", "uint16", "int16", "uint32", "int32", "uint64",
        "int64", "float32", "float64", "float128"};
    return names[static_cast<int>(type)];
}

size_t sampleTypeBytes(SampleType type)
{
    return withSampleType(type, [](auto* typed) { return sizeof(*typed); });
}
