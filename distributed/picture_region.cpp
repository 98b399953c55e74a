/*
 * Finds the smallest rectangle around the pixels that hold something, with one search shared by
 * colour and depth pictures. Rows are trimmed from both ends first, then columns within the rows
 * left.
 */
#include "distributed/picture_region.h"

namespace {

// The region of the pixels for which occupied(index) holds, index = y * width + x.
template <class Occupied> PixelRegion regionWhere(int width, int height, const Occupied& occupied)
{
    auto rowOccupied = [&](int y) {
        for (int x = 0; x < width; ++x)
            if (occupied(size_t(y) * size_t(width) + size_t(x)))
                return true;
        return false;
    };
    int bottom = 0, top = height;
    while (bottom < height && !rowOccupied(bottom))
        ++bottom;
    // An empty picture ends here; past this point an occupied row exists, so the search from the
    // top must stop.
    if (bottom == height)
        return {};
    while (!rowOccupied(top - 1))
        --top;
    int left = width, right = 0;
    for (int y = bottom; y < top; ++y) {
        const size_t row = size_t(y) * size_t(width);
        // Each row is searched only outside the edges found so far, since pixels between them
        // cannot widen the region.
        for (int x = 0; x < left; ++x)
            if (occupied(row + size_t(x))) {
                left = x;
                break;
            }
        for (int x = width - 1; x >= right; --x)
            if (occupied(row + size_t(x))) {
                // The right edge is exclusive, so a single pixel at x 5 gives left 5, right 6 and
                // width 1.
                right = x + 1;
                break;
            }
    }
    return {left, bottom, right - left, top - bottom};
}

}   // namespace

PixelRegion occupiedRegion(const std::vector<float>& rgba, int width, int height)
{
    return regionWhere(width, height, [&rgba](size_t pixel) {
        // Colour with zero alpha counts too, as sums and blends would still add it.
        const float* value = &rgba[pixel * 4];
        return value[0] != 0.0f || value[1] != 0.0f || value[2] != 0.0f || value[3] != 0.0f;
    });
}

PixelRegion regionNearerThanFar(const std::vector<float>& depth, int width, int height)
{
    return regionWhere(width, height, [&depth](size_t pixel) { return depth[pixel] < 1.0f; });
}
