/*
 * Counts the frames of a running average and decides when it is finished, from the largest pixel
 * change reported after each one.
 */
#include "core/still_frames.h"

#include <cmath>

StillFrames stillFrames;

void StillFrames::restart()
{
    count = 0;
    settled = false;
}

void StillFrames::frameAdded(float largestChange)
{
    ++count;
    // The first frame has nothing to be compared with.
    settled = (count > 1 && largestChange <= settledChange) || count >= stillFrameCap;
}

float StillFrames::nextOffset() const
{
    constexpr double goldenFraction = 0.6180339887498949;
    double whole = 0.0;
    // The fractional part: count 0 gives 0, 1 gives about 0.618, 2 about 0.236.
    return float(std::modf(count * goldenFraction, &whole));
}
