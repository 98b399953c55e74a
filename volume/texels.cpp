/*
 * Fills the texel-to-density table with t / 65535, then overwrites the 12-bit samples' texels with
 * their exact s / 4095.
 */
#include "volume/texels.h"

namespace {

std::array<float, 65536> makeTexelDensities()
{
    std::array<float, 65536> table;
    for (size_t t = 0; t < table.size(); ++t)
        table[t] = float(t) / 65535.0f;
    for (unsigned s = 0; s < 4096; ++s)
        table[texelOfSample(s)] = densityOfSample(s);
    return table;
}

}   // namespace

const std::array<float, 65536> texelDensities = makeTexelDensities();
