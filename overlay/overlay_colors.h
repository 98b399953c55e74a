// The colours of a volume laid over another: each of its values gets a palette index, each index
// a colour, index 0 none (transparent). Plain C++, no GL; the palette's upload is
// overlay_textures.h.
#pragma once

#include "labels/label_table.h"
#include "volume/volume.h"

#include <array>
#include <cstdint>
#include <vector>

using OverlayColor = std::array<uint8_t, 4>;   // red, green, blue, alpha

// Colours of the colour map, first to last: from the smallest value other than 0 to the largest.
inline constexpr int colorMapColors = 255;

struct OverlayColors {
    std::vector<OverlayColor> palette;   // by index; palette[0] is transparent
    // The colour map: the values other than 0 from low to high over indices 1 .. colorMapColors.
    double low = 0.0;
    double high = 0.0;
    // A label map: each whole value 1 .. largestLabel is its own index, others are transparent.
    bool byLabel = false;
    uint16_t indexOf(double value) const;
};

// The colour map: blue, cyan, green, yellow, red as fraction runs from 0 to 1, opaque.
OverlayColor colorMapColor(double fraction);
// The colour map over the overlay's values (0 stays transparent).
OverlayColors colorMapOf(const Volume& overlay);

// A label map's colours from its table: each label's index is its number.
OverlayColors labelColorsOf(const Volume& overlay, const LabelTable& table);

// The overlay's value at its voxel index: a scan's own value, else the stored density (0 .. 1).
double overlayValue(const Volume& overlay, size_t index);
