// Arbitrary bytes as an NRRD header (with its data when attached). Beside it lie a small raw
// data file and a folder, so that detached headers find something to name.
#include "fuzz/scan_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        const std::string f = fuzzFolder("nrrd");
        std::ofstream(f + "/data.raw", std::ios::binary) << std::string(64, '\x01');
        std::filesystem::create_directories(f + "/sub");
        return f;
    }();
    const std::string path = folder + "/scan.nrrd";
    writeFuzzFile(path, data, size);
    readAndPlan(nrrdReader(), path);
    return 0;
}
