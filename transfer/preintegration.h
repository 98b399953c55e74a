// Pre-integrated classification of ray segments (no GL in the computation): for a segment
// whose density runs linearly from a front to a back value, the lookup table's mean extinction
// and mean extinction-weighted colour over that density range, as a square table of floats, and
// its upload as a 2D float texture on unit 6. The ray-casting shader turns an entry into the
// segment's colour and opacity for any segment length, so the table does not depend on the
// step and is rebuilt only with the lookup table.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

// Entries per axis: densities j / (size - 1), j = 0 .. size - 1.
constexpr int preintegrationTableSize = 256;
// A lookup-table opacity is that of one sample every this many box units (the initial step).
constexpr float preintegrationReferenceStep = 0.005f;
// Opacity 1 would be an infinite extinction; the most opaque entry lets 1/1024 through per
// reference step.
constexpr float preintegrationMaxOpacity = 1.0f - 1.0f / 1024.0f;

// Extinction per box unit of one lookup-table opacity byte.
double extinctionOfOpacity(uint8_t alpha);

// Fills out with size * size entries of four floats: red, green and blue of the mean of
// extinction x colour, then the mean extinction, over the density range between front and
// back; front indexes the column and back the row (entry (back * size + front) * 4). On the
// diagonal the range is one density and the entry is the table's value there. The density
// axis is the lookup texture's: texel k at density (k + 0.5) / texelCount, linear between
// texels and constant beyond the end texels, as linear filtering reads it.
void computePreintegrationTable(
    const uint8_t* lookupTable, int texelCount, int size, std::vector<float>& out);

// Computes the table of a lookup table of lookupTexelCount texels (gl/shader_constants.h) into
// table (reused between calls) and uploads it to texture on unit 6, generating the name when
// it is 0. Leaves unit 6 active.
void uploadPreintegrationTexture(const uint8_t* lookupTable, std::vector<float>& table, GLuint& texture);
