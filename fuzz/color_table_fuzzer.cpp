// Arbitrary bytes as a label map's colour table: as mricron's ".lut" (with the bytes as its
// ".txt" names beside it) and as a text table of every kind. A table read must answer for
// every label it lists.
#include "labels/label_table.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string base = "/dev/shm/kestrane_color_table_fuzz_" + std::to_string(getpid());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string lut = bytes;
    lut.resize(768, '\0');
    std::ofstream(base + ".lut", std::ios::binary) << lut;
    std::ofstream(base + ".txt", std::ios::binary) << bytes;
    for (const char* extension : {".lut", ".txt"}) {
        LabelTable table;
        std::string reason;
        if (readColorTable(base + extension, table, reason))
            for (int64_t label = 0; label <= 300; ++label)
                table.colorOf(label), table.nameOf(label);
    }
    return 0;
}
