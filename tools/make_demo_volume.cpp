// Writes a synthetic ".dat" volume.
//
//   make_demo_volume OUTPUT.dat [SHAPE [SIZEX SIZEY SIZEZ]]
//
// SHAPE is demo (default, 128 x 128 x 96: a head with skin, skull, brain, ventricles and
// inner blobs), ball, ramp, halfbox or constant (see tools/volume_shapes.h); the sizes are
// 1 to 65535 each. The output is the same on every run. The build writes build/demo/demo.dat.
#include "tools/output_argument.h"
#include "tools/volume_shapes.h"

#include <cstdio>
#include <cstdlib>
#include <string>

static const char usage[] =
    "usage: make_demo_volume OUTPUT.dat [demo|ball|ramp|halfbox|constant [SIZEX SIZEY SIZEZ]]\n";

static void printUsage()
{
    std::fprintf(stderr, "%s", usage);
}

static bool parseSize(const char* text, int& size)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 65535)
        return false;
    size = static_cast<int>(value);
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3 && argc != 6) {
        printUsage();
        return 2;
    }
    if (looksLikeOption(argv[1]))
        return answerOption(argv[1], usage, 2);
    VolumeShape shape = VolumeShape::Demo;
    if (argc >= 3 && !parseVolumeShape(argv[2], shape)) {
        std::fprintf(stderr, "make_demo_volume: unknown shape '%s'\n", argv[2]);
        printUsage();
        return 2;
    }
    int size[3] = {128, 128, 96};
    if (argc == 6) {
        for (int axis = 0; axis < 3; ++axis) {
            if (!parseSize(argv[3 + axis], size[axis])) {
                std::fprintf(stderr, "make_demo_volume: bad size '%s'\n", argv[3 + axis]);
                printUsage();
                return 2;
            }
        }
    }
    std::string error;
    if (!writeShapeFile(argv[1], shape, size[0], size[1], size[2], &error)) {
        std::fprintf(stderr, "make_demo_volume: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
