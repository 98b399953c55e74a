#include "transfer/preintegration.h"

#include "core/still_frames.h"
#include "gl/shader_constants.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int channels = 4;   // red, green and blue weighted by extinction, then extinction

void texelChannels(const uint8_t* texel, double out[channels])
{
    const double extinction = extinctionOfOpacity(texel[3]);
    for (int c = 0; c < 3; ++c)
        out[c] = extinction * texel[c] / 255.0;
    out[3] = extinction;
}

// The exact running integrals of the four channels over density, as linear filtering of the
// lookup texture gives them: linear between the texel centres (k + 0.5) / texelCount and
// constant beyond the end ones. Exact, so that a density range over which the table is
// transparent integrates to exactly 0 (empty-space skipping relies on it), even right next
// to an opaque texel.
struct RunningIntegrals {
    int texelCount = 0;
    std::vector<double> texels;    // texelCount * channels
    std::vector<double> centres;   // integral from 0 to each texel centre, texelCount * channels

    double texel(int k, int c) const { return texels[static_cast<size_t>(k) * channels + c]; }
    double centre(int k, int c) const { return centres[static_cast<size_t>(k) * channels + c]; }

    double integralTo(double s, int c) const
    {
        const double h = 1.0 / texelCount;
        const double x = std::clamp(s, 0.0, 1.0) * texelCount - 0.5;
        if (x <= 0.0)
            return texel(0, c) * std::clamp(s, 0.0, 1.0);
        if (x >= texelCount - 1)
            return centre(texelCount - 1, c) + texel(texelCount - 1, c) * (x - (texelCount - 1)) * h;
        const int k = static_cast<int>(x);
        const double u = x - k;
        return centre(k, c) + h * u * (texel(k, c) + 0.5 * u * (texel(k + 1, c) - texel(k, c)));
    }
};

RunningIntegrals integrate(const uint8_t* lookupTable, int texelCount)
{
    RunningIntegrals integrals;
    integrals.texelCount = texelCount;
    integrals.texels.resize(static_cast<size_t>(texelCount) * channels);
    integrals.centres.resize(integrals.texels.size());
    for (int k = 0; k < texelCount; ++k)
        texelChannels(lookupTable + k * 4, &integrals.texels[static_cast<size_t>(k) * channels]);
    const double h = 1.0 / texelCount;
    for (int c = 0; c < channels; ++c)
        integrals.centres[c] = 0.5 * h * integrals.texel(0, c);
    for (int k = 1; k < texelCount; ++k)
        for (int c = 0; c < channels; ++c)
            integrals.centres[static_cast<size_t>(k) * channels + c] =
                integrals.centre(k - 1, c) + 0.5 * h * (integrals.texel(k - 1, c) + integrals.texel(k, c));
    return integrals;
}

// The channels at one density, as linear filtering of the lookup texture gives them.
void pointValue(const uint8_t* lookupTable, int texelCount, double s, float out[channels])
{
    const double x = std::clamp(s * texelCount - 0.5, 0.0, texelCount - 1.0);
    const int k = std::min(static_cast<int>(x), texelCount - 2 < 0 ? 0 : texelCount - 2);
    const double f = texelCount > 1 ? x - k : 0.0;
    double low[channels], high[channels];
    texelChannels(lookupTable + k * 4, low);
    texelChannels(lookupTable + std::min(k + 1, texelCount - 1) * 4, high);
    for (int c = 0; c < channels; ++c)
        out[c] = static_cast<float>(low[c] + f * (high[c] - low[c]));
}

}   // namespace

double extinctionOfOpacity(uint8_t alpha)
{
    const double opacity = std::min(alpha / 255.0, static_cast<double>(preintegrationMaxOpacity));
    return -std::log(1.0 - opacity) / preintegrationReferenceStep;
}

void computePreintegrationTable(const uint8_t* lookupTable, int texelCount, int size, std::vector<float>& out)
{
    out.assign(static_cast<size_t>(size) * size * channels, 0.0f);
    if (texelCount <= 0 || size <= 1)
        return;
    const RunningIntegrals integrals = integrate(lookupTable, texelCount);
    std::vector<double> atNode(static_cast<size_t>(size) * channels);
    for (int j = 0; j < size; ++j)
        for (int c = 0; c < channels; ++c)
            atNode[static_cast<size_t>(j) * channels + c] = integrals.integralTo(double(j) / (size - 1), c);
    for (int back = 0; back < size; ++back) {
        for (int front = 0; front < size; ++front) {
            float* entry = &out[(static_cast<size_t>(back) * size + front) * channels];
            if (front == back) {
                pointValue(lookupTable, texelCount, double(front) / (size - 1), entry);
                continue;
            }
            const double span = double(back - front) / (size - 1);
            for (int c = 0; c < channels; ++c) {
                const double difference = atNode[static_cast<size_t>(back) * channels + c] -
                    atNode[static_cast<size_t>(front) * channels + c];
                entry[c] = static_cast<float>(std::max(0.0, difference / span));
            }
        }
    }
}

// Rebuilt with every change of the transfer function, which the still frames start again for.
void uploadPreintegrationTexture(const uint8_t* lookupTable, std::vector<float>& table, GLuint& texture)
{
    stillFrames.restart();
    computePreintegrationTable(lookupTable, lookupTexelCount, preintegrationTableSize, table);
    glActiveTextureARB(glTextureUnit(textureUnit::preintegrated));
    if (texture == 0)
        glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setTextureFilters(GL_TEXTURE_2D, GL_LINEAR);
    clampTextureToEdge(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, preintegrationTableSize, preintegrationTableSize, 0,
        GL_RGBA, GL_FLOAT, table.data());
}
