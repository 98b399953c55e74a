#include "import/intensity_window.h"

#include "volume/slice_worker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// The samples split into blocks that the slice worker runs on several threads.
constexpr int blockCount = 32;

template <class F> void forEachBlock(size_t count, F&& work)
{
    forEachSlice(
        blockCount, count,
        [&](int block) {
            size_t begin = count * size_t(block) / blockCount;
            size_t end = count * size_t(block + 1) / blockCount;
            work(block, begin, end);
        },
        [](int) {});
}

template <class T> bool isFinite(T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    return true;
}

// Ranks in ascending order of the values to find: for each percentile the two neighbours
// and the weight of the upper one.
struct RankPair {
    size_t lower = 0;
    size_t upper = 0;
    double weight = 0.0;
};

RankPair ranksOf(double percentile, size_t count)
{
    double rank = percentile / 100.0 * double(count - 1);
    RankPair pair;
    pair.lower = std::min(count - 1, static_cast<size_t>(std::floor(rank)));
    pair.upper = std::min(count - 1, pair.lower + 1);
    pair.weight = rank - double(pair.lower);
    return pair;
}

// Order statistics from per-bin counts: the bin of each rank and the rank inside it.
struct BinRank {
    size_t bin = 0;
    size_t within = 0;
};

BinRank binOfRank(const std::vector<uint64_t>& counts, size_t rank)
{
    size_t seen = 0;
    for (size_t bin = 0; bin < counts.size(); ++bin) {
        if (rank < seen + counts[bin])
            return {bin, rank - seen};
        seen += counts[bin];
    }
    return {counts.size() - 1, 0};
}

template <class T, class BinOf>
std::vector<uint64_t> histogram(const T* samples, size_t count, size_t bins, BinOf binOf)
{
    std::vector<std::vector<uint64_t>> partial(blockCount);
    forEachBlock(count, [&](int block, size_t begin, size_t end) {
        std::vector<uint64_t> local(bins, 0);
        for (size_t i = begin; i < end; ++i)
            if (isFinite(samples[i]))
                ++local[binOf(samples[i])];
        partial[block] = std::move(local);
    });
    std::vector<uint64_t> total(bins, 0);
    for (const auto& local : partial)
        for (size_t bin = 0; bin < bins; ++bin)
            total[bin] += local[bin];
    return total;
}

template <class T> IntensityWindow storedRange(const T* samples, size_t count)
{
    // Empty: a block that holds no finite value (or is never run for a short scan) adds nothing.
    const IntensityWindow empty{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    std::vector<IntensityWindow> partial(blockCount, empty);
    forEachBlock(count, [&](int block, size_t begin, size_t end) {
        IntensityWindow p = empty;
        for (size_t i = begin; i < end; ++i) {
            if (!isFinite(samples[i]))
                continue;
            p.low = std::min(p.low, double(samples[i]));
            p.high = std::max(p.high, double(samples[i]));
        }
        partial[block] = p;
    });
    IntensityWindow all = partial[0];
    for (const IntensityWindow& p : partial) {
        all.low = std::min(all.low, p.low);
        all.high = std::max(all.high, p.high);
    }
    return all;
}

size_t total(const std::vector<uint64_t>& counts)
{
    size_t sum = 0;
    for (uint64_t n : counts)
        sum += n;
    return sum;
}

// The stored values at percentiles p1 and p2 from the count of every value (index value - lowest).
std::vector<double> countedPercentiles(const std::vector<uint64_t>& counts, int64_t lowest, double p1, double p2)
{
    const size_t count = total(counts);
    std::vector<double> values;
    for (double p : {p1, p2}) {
        RankPair pair = ranksOf(p, count);
        double lower = double(int64_t(binOfRank(counts, pair.lower).bin) + lowest);
        double upper = double(int64_t(binOfRank(counts, pair.upper).bin) + lowest);
        values.push_back(lower + pair.weight * (upper - lower));
    }
    return values;
}

// Exact stored values at the percentiles (already turned for the slope's sign), four per
// call: the two neighbouring ranks of each.
template <class T> std::vector<double> storedPercentiles(const Scan& scan, double p1, double p2)
{
    const T* samples = static_cast<const T*>(scan.samples);
    const size_t count = scan.voxelCount();
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        // Every possible value has its own bin: the histogram is the sorted data.
        constexpr size_t bins = size_t(1) << (8 * sizeof(T));
        constexpr int64_t lowest = std::numeric_limits<T>::min();
        return countedPercentiles(
            histogram(samples, count, bins, [](T v) { return size_t(int64_t(v) - lowest); }), lowest, p1, p2);
    } else {
        // Binned counts find the bin of each rank; the samples of those few bins are then
        // ordered exactly.
        IntensityWindow range = storedRange(samples, count);
        if (!(range.low <= range.high))
            throw ImportError("The scan holds no finite value.");
        if (!(range.high > range.low))
            return {range.low, range.low};
        constexpr size_t bins = size_t(1) << 16;
        // Halves: the range of values near the ends of double (+-1e308) overflows, its half does not.
        const double scale = double(bins) / (range.high / 2 - range.low / 2);
        auto binOf = [&](T v) {
            const double bin = (double(v) / 2 - range.low / 2) * scale;
            return bin < double(bins - 1) ? static_cast<size_t>(bin) : bins - 1;
        };
        std::vector<uint64_t> counts = histogram(samples, count, bins, binOf);
        const size_t finite = total(counts);
        std::vector<RankPair> pairs{ranksOf(p1, finite), ranksOf(p2, finite)};
        std::vector<BinRank> wanted;
        for (const RankPair& pair : pairs)
            for (size_t rank : {pair.lower, pair.upper})
                wanted.push_back(binOfRank(counts, rank));
        // One more pass gathers the samples of the wanted bins (at most four).
        std::vector<std::vector<double>> gathered(wanted.size());
        for (size_t i = 0; i < count; ++i) {
            if (!isFinite(samples[i]))
                continue;
            size_t bin = binOf(samples[i]);
            for (size_t w = 0; w < wanted.size(); ++w)
                if (wanted[w].bin == bin) {
                    gathered[w].push_back(double(samples[i]));
                    break;   // equal bins share the first one's list
                }
        }
        std::vector<double> exact;
        for (size_t w = 0; w < wanted.size(); ++w) {
            auto sameBin = [&](const BinRank& b) { return b.bin == wanted[w].bin; };
            size_t first = size_t(std::find_if(wanted.begin(), wanted.end(), sameBin) - wanted.begin());
            std::vector<double>& list = gathered[first];
            std::nth_element(list.begin(), list.begin() + wanted[w].within, list.end());
            exact.push_back(list[wanted[w].within]);
        }
        return {exact[0] + pairs[0].weight * (exact[1] - exact[0]),
            exact[2] + pairs[1].weight * (exact[3] - exact[2])};
    }
}

double physical(const Scan& scan, double stored) { return stored * scan.slope + scan.intercept; }

// The smallest and the largest finite stored value (0, 0 for none), and whether every finite
// one is a whole number.
struct StoredRange {
    double low = 0.0;
    double high = 0.0;
    bool whole = true;
};

template <class T> StoredRange storedRange(const Scan& scan)
{
    const T* samples = static_cast<const T*>(scan.samples);
    std::vector<StoredRange> ranges(blockCount);
    std::vector<char> found(blockCount, 0);
    forEachBlock(scan.voxelCount(), [&](int block, size_t begin, size_t end) {
        T low = T(0), high = T(0);
        bool any = false, whole = true;
        for (size_t i = begin; i < end; ++i) {
            const T value = samples[i];
            if (!isFinite(value))
                continue;
            if constexpr (std::is_floating_point_v<T>)
                whole = whole && value == std::floor(value);
            if (!any || value < low)
                low = value;
            if (!any || value > high)
                high = value;
            any = true;
        }
        ranges[block] = {double(low), double(high), whole};
        found[block] = any;
    });
    StoredRange range;
    bool any = false;
    for (int block = 0; block < blockCount; ++block)
        if (found[block]) {
            range.low = any ? std::min(range.low, ranges[block].low) : ranges[block].low;
            range.high = any ? std::max(range.high, ranges[block].high) : ranges[block].high;
            range.whole = range.whole && ranges[block].whole;
            any = true;
        }
    return range;
}

// The window of the stored values at percentiles p1 and p2, found by storedAt (the slope's sign
// turns them first).
template <class StoredAt> IntensityWindow storedPercentileWindow(const Scan& scan, double p1, double p2, StoredAt storedAt)
{
    // A negative slope reverses the order: percentile p of the values is 100 - p of the samples.
    if (scan.slope < 0.0) {
        p1 = 100.0 - p1;
        p2 = 100.0 - p2;
    }
    const std::vector<double> stored = storedAt(p1, p2);
    IntensityWindow window{physical(scan, stored[0]), physical(scan, stored[1])};
    if (!std::isfinite(window.low) || !std::isfinite(window.high))
        throw ImportError("The scan's values exceed the range of numbers once its slope and intercept are applied.");
    if (window.low > window.high)
        std::swap(window.low, window.high);
    return window;
}

}   // namespace

IntensityWindow percentileWindow(const Scan& scan, double p1, double p2)
{
    if (scan.voxelCount() == 0)
        throw ImportError("The scan holds no sample.");
    return storedPercentileWindow(scan, p1, p2, [&](double q1, double q2) {
        return withSampleType(scan.type, [&](auto* typed) {
            using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
            return storedPercentiles<T>(scan, q1, q2);
        });
    });
}

bool countsEveryValue(SampleType type)
{
    return type == SampleType::UInt8 || type == SampleType::Int8 || type == SampleType::UInt16 ||
        type == SampleType::Int16;
}

void countStoredValues(const Scan& scan, std::vector<uint64_t>& counts)
{
    withSampleType(scan.type, [&](auto* typed) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
        if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
            constexpr size_t bins = size_t(1) << (8 * sizeof(T));
            constexpr int64_t lowest = std::numeric_limits<T>::min();
            const std::vector<uint64_t> added = histogram(static_cast<const T*>(scan.samples), scan.voxelCount(),
                bins, [](T v) { return size_t(int64_t(v) - lowest); });
            counts.resize(bins, 0);
            for (size_t bin = 0; bin < bins; ++bin)
                counts[bin] += added[bin];
        }
    });
}

IntensityWindow countedPercentileWindow(const Scan& scan, const std::vector<uint64_t>& counts, double p1, double p2)
{
    if (total(counts) == 0)
        throw ImportError("The scan holds no sample.");
    const int64_t lowest = withSampleType(scan.type, [](auto* typed) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
        return int64_t(std::numeric_limits<T>::min());
    });
    return storedPercentileWindow(
        scan, p1, p2, [&](double q1, double q2) { return countedPercentiles(counts, lowest, q1, q2); });
}

IntensityWindow valueRange(const Scan& scan) { return percentileWindow(scan, 0.0, 100.0); }

LinearMap linearMap(const Scan& scan, IntensityWindow window)
{
    LinearMap map;
    if (!(window.high > window.low))
        return map;
    // In halves, as the percentiles are found: a window from -1e308 to 1e308 is still finite.
    const double scale = 4095.0 / 2 / (window.high / 2 - window.low / 2);
    map.gain = scan.slope * scale;
    map.offset = scan.intercept * scale - window.low * scale;
    return map;
}

LinearMap valueMap(const Scan& scan, ValueScale& scale)
{
    constexpr double top = 65535.0;
    LinearMap map;
    map.top = top;
    const StoredRange stored = withSampleType(scan.type, [&](auto* typed) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
        return storedRange<T>(scan);
    });
    // Whole numbers in a float type too: DICOM's readers hand integer pixels rescaled as floats.
    if (stored.whole && stored.high - stored.low <= top) {
        map.gain = 1.0;
        map.offset = -stored.low;
        scale.offset = physical(scan, stored.low);
        scale.step = scan.slope;
        scale.span = std::fabs(scan.slope) * (stored.high - stored.low);
        return map;
    }
    const IntensityWindow values = valueRange(scan);
    // In halves, as linearMap does: the range of -1e308 to 1e308 is finite there.
    const double half = values.high / 2 - values.low / 2;
    scale.offset = values.low;
    scale.step = half / (top / 2);
    scale.span = 2 * half;
    if (!(half > 0.0))
        return map;
    const double gain = top / 2 / half;
    map.gain = scan.slope * gain;
    map.offset = scan.intercept * gain - values.low * gain;
    return map;
}
