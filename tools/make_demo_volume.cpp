// Writes a synthetic ".dat" volume.
//
//   make_demo_volume OUTPUT.dat [SHAPE [SIZEX SIZEY SIZEZ]]
//   make_demo_volume --size SIZEX SIZEY SIZEZ OUTPUT.dat
//
// SHAPE is demo (default, 128 x 128 x 96: a head with skin, skull, brain, ventricles and
// inner blobs), ball, ramp, halfbox or constant (see tools/volume_shapes.h); the sizes are
// 1 to 65535 each. The output is the same on every run. The build writes build/demo/demo.dat.
// --size writes a large test volume: the head as an anisotropic scan with scanner noise and its
// ".ini" spacing (tools/noisy_head.h), made slice by slice on all cores; an OUTPUT ending in
// ".zarr" gets the same head as an OME-Zarr store (import/store_writer.h), which may be larger
// than memory. --sparse writes the head without noise in the middle half of an empty field:
// most of a large store is then fill, never written, and the rest compresses well.
#include "import/scan.h"
#include "import/store_writer.h"
#include "tools/noisy_head.h"
#include "tools/output_argument.h"
#include "tools/volume_shapes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static const char usage[] =
    "usage: make_demo_volume OUTPUT.dat [demo|ball|ramp|halfbox|constant [SIZEX SIZEY SIZEZ]]\n"
    "       make_demo_volume --size SIZEX SIZEY SIZEZ OUTPUT.dat|OUTPUT.zarr   (a noisy anisotropic head)\n"
    "       make_demo_volume --sparse SIZEX SIZEY SIZEZ OUTPUT.dat|OUTPUT.zarr (that head in an empty field)\n";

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

static bool parseSizes(char** texts, int size[3])
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!parseSize(texts[axis], size[axis])) {
            std::fprintf(stderr, "make_demo_volume: bad size '%s'\n", texts[axis]);
            printUsage();
            return false;
        }
    }
    return true;
}

// The head's slices straight into a store, a slab of chunks at a time.
static bool writeHeadStore(const std::string& path, const int size[3], HeadKind kind, std::string& error)
{
    StoreDescription description;
    description.size = {size[0], size[1], size[2]};
    description.spacing = noisyHeadSpacing(size[0], size[1], size[2]);
    try {
        StoreWriter writer(path, description);
        std::vector<uint16_t> slice;
        makeNoisyHead(size[0], size[1], size[2], [&](const std::vector<unsigned char>& bytes) {
            slice.resize(bytes.size() / 2);
            for (size_t i = 0; i < slice.size(); ++i)
                slice[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
            writer.addSlice(slice.data());
            return true;
        }, kind);
        writer.finish();
    } catch (const ImportError& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

static int writeLargeHead(int argc, char** argv, HeadKind kind)
{
    int size[3] = {0, 0, 0};
    if (argc != 6 || looksLikeOption(argv[5])) {
        printUsage();
        return 2;
    }
    if (!parseSizes(argv + 2, size))
        return 2;
    std::string error;
    const bool written = isStoreName(argv[5]) ? writeHeadStore(argv[5], size, kind, error)
                                              : writeNoisyHead(argv[5], size[0], size[1], size[2], &error, kind);
    if (!written) {
        std::fprintf(stderr, "make_demo_volume: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--size") == 0)
        return writeLargeHead(argc, argv, HeadKind::Noisy);
    if (argc >= 2 && std::strcmp(argv[1], "--sparse") == 0)
        return writeLargeHead(argc, argv, HeadKind::Sparse);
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
    if (argc == 6 && !parseSizes(argv + 3, size))
        return 2;
    std::string error;
    if (!writeShapeFile(argv[1], shape, size[0], size[1], size[2], &error)) {
        std::fprintf(stderr, "make_demo_volume: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
