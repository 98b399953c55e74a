// Writes the demo head as a CT-like NIfTI scan, for trying the importer:
//   make_demo_scan OUTPUT.nii[.gz] [SIZE_I SIZE_J SIZE_K [SPACING_I SPACING_J SPACING_K]]
// (default 160 x 192 x 96 samples of 1.2 x 1.2 x 2.5 mm).
#include "tools/output_argument.h"
#include "tools/scan_files.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

static const char usage[] =
    "Usage: make_demo_scan OUTPUT.nii[.gz] [SIZE_I SIZE_J SIZE_K [SPACING_I SPACING_J SPACING_K]]\n";

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 5 && argc != 8) {
        std::fprintf(stderr, "%s", usage);
        return 1;
    }
    if (looksLikeOption(argv[1]))
        return answerOption(argv[1], usage, 1);
    int size[3] = {160, 192, 96};
    std::array<double, 3> spacing{1.2, 1.2, 2.5};
    for (int axis = 0; axis < 3 && argc >= 5; ++axis)
        size[axis] = std::atoi(argv[2 + axis]);
    for (int axis = 0; axis < 3 && argc == 8; ++axis)
        spacing[axis] = std::atof(argv[5 + axis]);
    try {
        writeNiftiFile(argv[1], makeHeadScan(size[0], size[1], size[2], spacing));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_demo_scan: %s\n", error.what());
        return 1;
    }
    return 0;
}
