/*
 * Pairs file axes with patient axes by trying every order and keeping the one whose direction
 * components add up largest, then marks the axes that have to run backwards. The other functions
 * start from that order: they work out the oblique angle, the printed text and the sample walk,
 * which is a start index with signed steps through the file.
 */
#include "import/axis_order.h"

#include <algorithm>
#include <cmath>

// The patient direction each volume axis points to, in the scan's LPS axes: x to the left (+L),
// y to the front (-P), z to the feet (-S).
static constexpr double uprightSign[3] = {+1.0, -1.0, -1.0};

AxisOrder uprightAxisOrder(const Scan& scan)
{
    AxisOrder order;
    if (!scan.oriented)
        return order;
    // The assignment of file axes to patient axes that keeps the most of their lengths.
    std::array<int, 3> perm{0, 1, 2};
    std::array<int, 3> best = perm;
    double bestScore = -1.0;
    do {
        double score = 0.0;
        for (int axis = 0; axis < 3; ++axis)
            score += std::fabs(scan.direction[perm[axis]][axis]);
        // On a tie the earlier order stays, whatever the rounding; the file's own order is tried
        // first.
        if (score > bestScore + 1e-12) {
            bestScore = score;
            best = perm;
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    for (int axis = 0; axis < 3; ++axis) {
        order.fileAxis[axis] = best[axis];
        // A file axis along y with direction +1 runs to the back: +1 * -1 < 0, so it is reversed.
        order.reversed[axis] = scan.direction[best[axis]][axis] * uprightSign[axis] < 0.0;
    }
    return order;
}

double obliqueDegrees(const Scan& scan, const AxisOrder& order)
{
    if (!scan.oriented)
        return 0.0;
    double largest = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const Direction& d = scan.direction[order.fileAxis[axis]];
        const double length = std::hypot(d[0], d[1], d[2]);
        // Rounding can lift the ratio above 1, where acos gives NaN.
        if (length > 0.0)
            largest = std::max(largest, std::acos(std::min(1.0, std::fabs(d[axis]) / length)));
    }
    return largest * 180.0 / M_PI;
}

std::string describeAxisOrder(const AxisOrder& order)
{
    std::string text;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis > 0)
            text += ", ";
        text += std::string(1, "xyz"[axis]) + " <- " + (order.reversed[axis] ? "-" : "") +
            "ijk"[order.fileAxis[axis]];
    }
    return text;
}

SampleWalk sampleWalk(const std::array<int64_t, 3>& fileSize, const AxisOrder& order)
{
    const std::array<int64_t, 3> fileStride{1, fileSize[0], fileSize[0] * fileSize[1]};
    SampleWalk walk;
    for (int axis = 0; axis < 3; ++axis) {
        int from = order.fileAxis[axis];
        walk.size[axis] = std::max<int64_t>(fileSize[from], 2);
        walk.step[axis] = fileSize[from] == 1 ? 0 : order.reversed[axis] ? -fileStride[from] : fileStride[from];
        // A file of 4 x 3 x 2 samples with z reversed starts at (2 - 1) * 12 = 12 and steps by
        // -12.
        if (order.reversed[axis])
            walk.first += (fileSize[from] - 1) * fileStride[from];
    }
    return walk;
}
