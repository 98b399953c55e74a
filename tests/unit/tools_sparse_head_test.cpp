#include "tools/noisy_head.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint16_t> sparseHead(int sizeX, int sizeY, int sizeZ)
{
    std::vector<uint16_t> samples;
    makeNoisyHead(sizeX, sizeY, sizeZ, [&](const std::vector<unsigned char>& bytes) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(uint16_t(bytes[i] | bytes[i + 1] << 8));
        return true;
    }, HeadKind::Sparse);
    return samples;
}

}   // namespace

// The rows and voxels left out as air are those where the head's density rounds to 0: the
// sparse head is the whole head worked out everywhere, in the middle half of the field.
TEST(SparseHead, LeavesOutOnlyTheAir)
{
    const int size[3] = {70, 64, 58};
    const std::vector<uint16_t> sparse = sparseHead(size[0], size[1], size[2]);
    ASSERT_EQ(sparse.size(), size_t(size[0]) * size[1] * size[2]);
    const double voxel = 4.0 / 70;
    size_t i = 0, inside = 0, zero = 0;
    auto at = [](int n, int of) { return ((n + 0.5) / of * 2.0 - 1.0) * 2.0; };
    for (int z = 0; z < size[2]; ++z)
        for (int y = 0; y < size[1]; ++y)
            for (int x = 0; x < size[0]; ++x, ++i) {
                const double head = demoHeadDensity(at(x, size[0]), at(y, size[1]), at(z, size[2]), voxel);
                ASSERT_EQ(sparse[i], uint16_t(std::min(4095.0, head + 0.5))) << x << " " << y << " " << z;
                inside += sparse[i] > 0;
                zero += sparse[i] == 0;
            }
    // The head fills part of the middle eighth of the field; the rest is air.
    EXPECT_GT(inside, sparse.size() / 30);
    EXPECT_GT(zero, sparse.size() * 7 / 8);
}
