// The 16-bit unsigned normalised texels of the volume textures, made on the host so that the
// driver stores them as they are: the same values the driver makes from float data.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// 0 and below give 0, 1 and above 65535, the rest x * 65535 rounded to the nearest (ties to
// even), the float arithmetic of the driver's own conversion.
inline uint16_t unorm16(float x)
{
    if (!(x > 0.0f))
        return 0;
    if (x >= 1.0f)
        return 65535;
    const float scaled = x * 65535.0f;
#if defined(__SSE__)
    // lrintf itself, without the library call: the current rounding mode, nearest by default.
    return static_cast<uint16_t>(_mm_cvtss_si32(_mm_set_ss(scaled)));
#else
    return static_cast<uint16_t>(std::lrint(scaled));
#endif
}

// The gradient texel: the three packed components and, in alpha, the voxel's own intensity texel,
// so that lit compositing reads density and gradient in one fetch. The driver keeps a
// three-channel 16-bit texture in four channels anyway: the alpha costs no memory.
constexpr int gradientTexelChannels = 4;

// The density a texel stands for: for the texel of a 12-bit sample s exactly the quotient
// s / 4095 that the load computes (the texels of those quotients are all different), for any
// other texel texel / 65535. The host keeps the samples as these texels, 2 bytes a voxel.
extern const std::array<float, 65536> texelDensities;
inline float densityOfTexel(uint16_t texel) { return texelDensities[texel]; }

// The density of a 12-bit sample (or a larger one: saturated at 1), s / 4095 in double, as float.
inline float densityOfSample(unsigned s)
{
    const double value = s / 4095.0;
    return static_cast<float>(value > 1.0 ? 1.0 : value);
}

// The texel the load makes of a 12-bit sample.
inline uint16_t texelOfSample(unsigned s) { return unorm16(densityOfSample(s)); }
