#include "volume/gradients.h"

#include "volume/load_progress.h"
#include "volume/slice_worker.h"
#include "volume/volume.h"

#include <cstdio>

std::vector<float> gradients;

namespace {

// The neighbours of one axis for a voxel at coordinate c of n: one-sided at the faces (the
// test against 0 first), central and halved inside. An axis of one sample has no neighbour
// and gives 0, so nothing outside the samples is read.
struct AxisRule {
    ptrdiff_t ahead = 0;
    ptrdiff_t behind = 0;
    float scale = 1.0f;

    AxisRule(int c, int n, ptrdiff_t stride)
    {
        if (n < 2)
            return;
        if (c == 0) {
            ahead = stride;
        } else if (c == n - 1) {
            behind = -stride;
        } else {
            ahead = stride;
            behind = -stride;
            scale = 0.5f;
        }
    }
    float at(const float* v) const { return (v[ahead] - v[behind]) * scale; }
};

inline float packed(float g) { return (g + 1.0f) * 0.5f; }

void computeRow(const Volume& volume, int y, int z, float* out)
{
    const int sizeX = volume.sizeX;
    const ptrdiff_t slice = ptrdiff_t(sizeX) * volume.sizeY;
    const AxisRule ruleY(y, volume.sizeY, sizeX);
    const AxisRule ruleZ(z, volume.sizeZ, slice);
    const float* row = volume.sampleAt(0, y, z);
    out += 3 * (size_t(sizeX) * (size_t(y) + size_t(volume.sizeY) * size_t(z)));
    auto store = [&](int x, float gx) {
        const float* v = row + x;
        out[3 * x] = packed(gx);
        out[3 * x + 1] = packed(ruleY.at(v));
        out[3 * x + 2] = packed(ruleZ.at(v));
    };
    if (sizeX < 2) {
        store(0, 0.0f);
        return;
    }
    store(0, row[1] - row[0]);
    for (int x = 1; x < sizeX - 1; ++x)
        store(x, (row[x + 1] - row[x - 1]) * 0.5f);
    store(sizeX - 1, row[sizeX - 1] - row[sizeX - 2]);
}

}   // namespace

void computeGradients(const Volume& volume, std::vector<float>& out)
{
    const size_t count = 3 * volume.samples.size();
    if (out.size() != count) {
        // Release the previous buffer first: never hold two at once.
        std::vector<float>().swap(out);
        out.resize(count);
    }
    float* target = out.data();
    forEachSlice(
        volume.sizeZ, volume.samples.size(),
        [&](int z) {
            for (int y = 0; y < volume.sizeY; ++y)
                computeRow(volume, y, z, target);
        },
        [&](int z) {
            const int percent = slicePercent(z, volume.sizeZ);
            std::printf("\r- Computing gradients (%d%%) ...", percent);
            std::fflush(stdout);
            reportLoadProgress("Computing gradients", percent);
        });
    std::printf("\n");
    std::fflush(stdout);
    std::printf("- Gradients computed.\n");
    std::fflush(stdout);
}

void computeGradients() { computeGradients(currentVolume, gradients); }
