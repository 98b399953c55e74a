// Arbitrary bytes as a NIfTI file: a single ".nii", or ".nii.gz" when they start as gzip does.
#include "fuzz/scan_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzFolder("nifti");
    const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    const std::string path = folder + (gzip ? "/scan.nii.gz" : "/scan.nii");
    writeFuzzFile(path, data, size);
    readAndPlan(niftiReader(), path);
    std::filesystem::remove(path);
    return 0;
}
