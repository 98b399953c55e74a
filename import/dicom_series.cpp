/*
 * Works on facts already read from image headers, never on pixels. Images are first gathered by
 * series UID, and one of the resulting groups is then picked by number or by size. Slice stacking
 * is a separate step: it takes distances and positions along a normal, sorts them, and derives
 * spacing and tilt or throws ImportError. No state is kept between calls.
 */
#include "import/dicom_series.h"

#include "import/console.h"

#include <algorithm>
#include <cmath>
#include <numeric>

size_t DicomSeries::sliceCount() const
{
    size_t count = 0;
    for (const DicomImage& image : images)
        count += size_t(image.frames);
    return count;
}

std::vector<DicomSeries> groupDicomSeries(const std::vector<DicomImage>& images)
{
    std::vector<DicomSeries> series;
    std::vector<std::string> uids;
    for (const DicomImage& image : images) {
        // An unseen UID gives found == uids.size(), the index the two push_backs below then fill;
        // uids and series must grow together for series[found] to be valid.
        const size_t found = size_t(std::find(uids.begin(), uids.end(), image.seriesUid) - uids.begin());
        if (found == uids.size()) {
            uids.push_back(image.seriesUid);
            series.push_back({image.description, image.modality, image.columns, image.rows, {}});
        }
        DicomSeries& into = series[found];
        // The first image of a series sets its size, so a later mismatch is refused and the
        // message names the later image.
        if (image.columns != into.columns || image.rows != into.rows)
            throw ImportError("'" + image.path + "' is " + std::to_string(image.columns) + " x " +
                std::to_string(image.rows) + " pixels, unlike the other slices of its series.");
        into.images.push_back(image);
    }
    return series;
}

std::string seriesLine(const DicomSeries& series, size_t number, size_t count)
{
    const size_t slices = series.sliceCount();
    return "Series " + std::to_string(number) + " of " + std::to_string(count) + ": '" + series.description +
        "' (" + (series.modality.empty() ? "no modality" : series.modality) + ", " +
        std::to_string(series.columns) + " x " + std::to_string(series.rows) + ", " + std::to_string(slices) +
        (slices == 1 ? " slice)." : " slices).");
}

size_t chooseDicomSeries(const std::vector<DicomSeries>& series, int wanted, const std::string& path)
{
    if (wanted > int(series.size()))
        throw ImportError("'" + path + "' holds " + std::to_string(series.size()) + " DICOM series: there is no series " +
            std::to_string(wanted) + ".");
    // Zero and negative numbers both fall through to the choice by size.
    if (wanted > 0)
        return size_t(wanted - 1);
    size_t largest = 0;
    // The product is formed in double because 2048 x 2048 x 600 already exceeds a 32-bit int.
    auto voxels = [](const DicomSeries& s) { return double(s.columns) * s.rows * double(s.sliceCount()); };
    // The strict comparison keeps the earliest series on a tie. An empty list also yields 0, so
    // callers need at least one series before indexing.
    for (size_t n = 1; n < series.size(); ++n)
        if (voxels(series[n]) > voxels(series[largest]))
            largest = n;
    return largest;
}

// Swapping a and b reverses the result: (1,0,0) with (0,1,0) gives (0,0,1).
Direction crossProduct(const Direction& a, const Direction& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

namespace {

// Needs at least one value. It sorts its own copy, so the caller's gaps stay in slice order.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : 0.5 * (values[half - 1] + values[half]);
}

// The angle between the normal and the line from the first slice's position to the last's.
double tiltOf(const SlicePlace& first, const SlicePlace& last, const Direction& normal)
{
    Direction offset;
    for (int c = 0; c < 3; ++c)
        offset[c] = last.position[c] - first.position[c];
    const double length = std::hypot(offset[0], offset[1], offset[2]);
    const double along = std::fabs(offset[0] * normal[0] + offset[1] * normal[1] + offset[2] * normal[2]);
    // The normal must have unit length. Rounding can push the ratio just above 1, where acos gives
    // NaN, hence the min. An offset of (0,3,4) against (0,0,1) gives acos(4/5), about 36.9
    // degrees.
    return length > 0.0 ? std::acos(std::min(1.0, along / length)) * 180.0 / M_PI : 0.0;
}

}   // namespace

SliceStack stackSlices(const std::vector<SlicePlace>& places, const Direction& normal, double singleSpacing)
{
    SliceStack stack;
    stack.order.resize(places.size());
    std::iota(stack.order.begin(), stack.order.end(), size_t(0));
    std::stable_sort(stack.order.begin(), stack.order.end(),
        [&](size_t a, size_t b) { return places[a].distance < places[b].distance; });
    if (!places.empty()) {
        stack.firstPosition = places[stack.order.front()].position;
        stack.positioned = true;
    }
    // Returning here also keeps median from receiving an empty list.
    if (places.size() < 2) {
        stack.spacing = singleSpacing;
        return stack;
    }
    std::vector<double> gaps;
    for (size_t n = 1; n < places.size(); ++n)
        gaps.push_back(places[stack.order[n]].distance - places[stack.order[n - 1]].distance);
    const double usual = median(gaps);
    size_t worst = 0;
    for (size_t n = 0; n < gaps.size(); ++n) {
        const std::string& before = places[stack.order[n]].name;
        const std::string& after = places[stack.order[n + 1]].name;
        if (gaps[n] < 1e-3 * std::max(usual, 1.0))
            throw ImportError("'" + before + "' and '" + after +
                "' lie at the same place: the series holds several stacks of slices, not one volume.");
        // Gaps of 1, 1 and 2 have median 1, so the 2 is refused; gaps of 1 and 2 have median 1.5
        // and pass, since 2 is below 2.25.
        if (gaps[n] >= 1.5 * usual)
            throw ImportError("Slices are missing between '" + before + "' and '" + after + "': they lie " +
                numberText(gaps[n]) + " apart, the others " + numberText(usual) + ".");
        if (std::fabs(gaps[n] - usual) > std::fabs(gaps[worst] - usual))
            worst = n;
    }
    stack.spacing = usual;
    // Signed, so a negative value in the note means the two slices lie closer than usual.
    const double deviation = gaps[worst] - usual;
    if (std::fabs(deviation) > std::max(0.01 * usual, 0.01))
        stack.notes.push_back("The slices are unevenly spaced: their median distance " + numberText(usual) +
            " is used; the largest deviation is " + numberText(deviation) + ", between '" +
            places[stack.order[worst]].name + "' and '" + places[stack.order[worst + 1]].name + "'.");
    stack.tiltDegrees = tiltOf(places[stack.order.front()], places[stack.order.back()], normal);
    return stack;
}
