/*
 * Each slice is worked out as 16-bit texels in a buffer of its own, then packed into its own
 * stretch of the shared result, so slices made at the same time never write to the same place.
 */
#include "volume/coarse_gradients.h"

#include "gl/shader_constants.h"
#include "volume/gradients.h"
#include "volume/texels.h"
#include "volume/slice_worker.h"
#include "volume/volume.h"

// Each slice's 16-bit gradient texels, rounded to 10 bits a channel.
std::vector<uint32_t> coarseGradientTexels(const Volume& coarse)
{
    const size_t perSlice = size_t(coarse.sizeX) * size_t(coarse.sizeY);
    std::vector<uint32_t> texels(perSlice * size_t(coarse.sizeZ));
    forEachSlice(
        coarse.sizeZ, coarse.voxelCount() * 8,
        [&](int z) {
            std::vector<uint16_t> slice(perSlice * gradientTexelChannels);
            computeGradientTexels(coarse, z, 0, coarse.sizeY, slice.data());
            for (size_t i = 0; i < perSlice; ++i) {
                // Both alpha bits are set here; the slice's fourth channel, the sample, is
                // dropped.
                uint32_t packed = 3u << 30;
                // Adding 32767 rounds to the nearest step: 32768 becomes 512, and 65535 becomes
                // 1023 with the product still inside 32 bits.
                for (int c = 0; c < 3; ++c)
                    packed |= ((uint32_t(slice[i * gradientTexelChannels + c]) * 1023u + 32767u) / 65535u) << (10 * c);
                texels[size_t(z) * perSlice + i] = packed;
            }
        },
        [](int) {});
    return texels;
}
