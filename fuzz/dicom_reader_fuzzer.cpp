// Arbitrary bytes as the slices of a DICOM series folder: the input is cut at each "SLICE"
// marker into up to four files, so that series of several slices (and their differences) are
// reached as well as single files.
#include "fuzz/scan_fuzzing.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzFolder("dicom");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const char marker[] = "SLICE";
    const size_t markerSize = sizeof marker - 1;
    size_t start = 0;
    for (int slice = 0; slice < 4 && start <= size; ++slice) {
        const uint8_t* found = slice < 3 && size - start >= markerSize
            ? static_cast<const uint8_t*>(memmem(data + start, size - start, marker, markerSize))
            : nullptr;
        const size_t end = found != nullptr ? size_t(found - data) : size;
        writeFuzzFile(folder + "/slice-" + std::to_string(slice) + ".dcm", data + start, end - start);
        if (found == nullptr)
            break;
        start = end + markerSize;
    }
    readAndPlan(dicomReader(), folder);
    return 0;
}
