// The part of a rank's picture that holds anything: compositing needs no other pixels, and a
// slab covers only its own part of the view. Plain C++, no MPI.
#pragma once

#include <cstddef>
#include <vector>

// Pixels [x, x + width) x [y, y + height); empty when width or height is 0.
struct PixelRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    size_t pixels() const { return empty() ? 0 : size_t(width) * size_t(height); }
};

// The smallest region of a width x height picture of 4 floats a pixel that holds every pixel
// with a channel other than 0. Its cost is the empty pixels' (scanned from the edges in).
PixelRegion occupiedRegion(const std::vector<float>& rgba, int width, int height);
// The same of a depth picture, one float a pixel: the pixels nearer than 1 (nothing there).
PixelRegion regionNearerThanFar(const std::vector<float>& depth, int width, int height);
