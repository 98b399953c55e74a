// The conversion without any scanner format: exact percentiles over every sample type, the
// linear map to 12 bits, the upright axis order, and the written ".dat" and ".ini" files
// (or none at all after a failure).
#include "import/conversion.h"
#include "import/converted_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "volume/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numeric>
#include <random>
#include <tuple>
#include <type_traits>

namespace fs = std::filesystem;

namespace {

template <class T> constexpr SampleType typeOf()
{
    using Types = std::tuple<uint8_t, int8_t, uint16_t, int16_t, uint32_t, int32_t, uint64_t, int64_t, float,
        double, long double>;
    SampleType type = SampleType::UInt8;
    int n = 0;
    std::apply(
        [&](auto... typed) {
            ((std::is_same_v<decltype(typed), T> ? (type = SampleType(n), ++n) : ++n), ...);
        },
        Types{});
    return type;
}

// A scan over values held by the test.
template <class T> Scan scanOf(std::vector<T>& values, std::array<int64_t, 3> size)
{
    Scan scan;
    scan.size = size;
    scan.type = typeOf<T>();
    scan.samples = values.data();
    return scan;
}

template <class T> Scan lineOf(std::vector<T>& values)
{
    return scanOf(values, {int64_t(values.size()), 1, 1});
}

// The reference: sort, then interpolate at rank p / 100 * (n - 1).
double referencePercentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    double rank = p / 100.0 * double(values.size() - 1);
    size_t lower = size_t(std::floor(rank));
    size_t upper = std::min(values.size() - 1, lower + 1);
    return values[lower] + (rank - double(lower)) * (values[upper] - values[lower]);
}

template <class T> void expectExactPercentiles(std::vector<T> values)
{
    std::vector<double> reference(values.begin(), values.end());
    Scan scan = lineOf(values);
    for (auto [p1, p2] : {std::pair{0.5, 99.5}, {0.0, 100.0}, {13.7, 50.0}, {99.99, 100.0}}) {
        IntensityWindow window = percentileWindow(scan, p1, p2);
        EXPECT_DOUBLE_EQ(window.low, referencePercentile(reference, p1))
            << sampleTypeName(scan.type) << " " << p1;
        EXPECT_DOUBLE_EQ(window.high, referencePercentile(reference, p2))
            << sampleTypeName(scan.type) << " " << p2;
    }
}

template <class T> std::vector<T> randomValues(size_t count, double low, double high, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(low, high);
    std::vector<T> values(count);
    for (T& v : values)
        v = static_cast<T>(uniform(random));
    return values;
}

TEST(Percentiles, AreExactForEveryType)
{
    expectExactPercentiles(randomValues<uint8_t>(1001, 0, 255, 1));
    expectExactPercentiles(randomValues<int8_t>(999, -128, 127, 2));
    expectExactPercentiles(randomValues<uint16_t>(5000, 0, 65535, 3));
    expectExactPercentiles(randomValues<int16_t>(4097, -1024, 3071, 4));
    expectExactPercentiles(randomValues<uint32_t>(3000, 0, 4e9, 5));
    expectExactPercentiles(randomValues<int32_t>(3001, -2e9, 2e9, 6));
    expectExactPercentiles(randomValues<uint64_t>(2000, 0, 1e18, 7));
    expectExactPercentiles(randomValues<int64_t>(2001, -1e18, 1e18, 8));
    expectExactPercentiles(randomValues<float>(6000, -1.0, 1.0, 9));
    expectExactPercentiles(randomValues<double>(6001, 1e-3, 1e6, 10));
    expectExactPercentiles(randomValues<long double>(1000, -5.0, 5.0, 11));
}

TEST(Percentiles, CrowdedBinsAndOutliersStayExact)
{
    // Almost every value in one bin of the binned search, two far outliers.
    std::vector<float> values(10000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 1.0f + float(i) * 1e-7f;
    values[17] = -1e9f;
    values[4242] = 1e9f;
    expectExactPercentiles(values);
}

TEST(Percentiles, SkipNonFiniteValuesAndFollowTheSlope)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values{nan, 4, inf, 0, -inf, 2, 1, 3, nan};
    Scan scan = lineOf(values);
    IntensityWindow window = percentileWindow(scan, 0, 100);
    EXPECT_EQ(window.low, 0.0);
    EXPECT_EQ(window.high, 4.0);

    // value = stored * -2 + 10: the 25th percentile of the values comes from the 75th of the samples.
    std::vector<int16_t> stored{0, 1, 2, 3, 4};
    Scan scaled = lineOf(stored);
    scaled.slope = -2.0;
    scaled.intercept = 10.0;
    window = percentileWindow(scaled, 25, 100);
    EXPECT_DOUBLE_EQ(window.low, 4.0);   // values 2, 4, 6, 8, 10
    EXPECT_DOUBLE_EQ(window.high, 10.0);

    std::vector<double> none{std::nan(""), HUGE_VAL};
    EXPECT_EQ(failureOf<ImportError>([&] { percentileWindow(lineOf(none), 1, 99); }),
        "The scan holds no finite value.");
}

TEST(LinearMap, MapsTheWindowTo12BitsWithSlopeAndIntercept)
{
    std::vector<int16_t> stored{0};
    Scan scan = lineOf(stored);
    scan.slope = 2.0;
    scan.intercept = -1000.0;   // values -1000 + 2 * stored
    LinearMap map = linearMap(scan, {-1000.0, 3095.0});
    EXPECT_EQ(map(0), 0);           // -1000
    EXPECT_EQ(map(2047.5), 4095);   // 3095
    EXPECT_EQ(map(1000), 2000);     // 1000 -> 2000 of 4095
    EXPECT_EQ(map(-5), 0);          // below the window
    EXPECT_EQ(map(30000), 4095);    // above it
    EXPECT_EQ(map(std::nan("")), 0);
    EXPECT_EQ(map(0.25), 1);                          // -999.5: half a step rounds up
    EXPECT_EQ(linearMap(scan, {5.0, 5.0})(100), 0);   // an empty window
}

struct OrientationCase {
    const char* name;
    std::array<Direction, 3> direction;   // LPS of file axes i, j, k
    std::array<int, 3> fileAxis;
    std::array<bool, 3> reversed;
    const char* description;
};

const OrientationCase orientations[] = {
    // NIfTI's RAS axes: i to the right (-L), j to the front (-P), k up (+S).
    {"ras", {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 1, 2}, {true, false, true},
        "x <- -i, y <- j, z <- -k"},
    // DICOM's usual axial series: i to the left, j to the back, k up.
    {"lps", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 1, 2}, {false, true, true}, "x <- i, y <- -j, z <- -k"},
    // Already upright.
    {"lai", {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 1, 2}, {false, false, false},
        "x <- i, y <- j, z <- k"},
    // A sagittal series: i to the front, j down, k to the left.
    {"sagittal", {{{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}}, {2, 0, 1}, {false, false, false},
        "x <- k, y <- i, z <- j"},
    // A coronal series: i to the right, j down, k to the back.
    {"coronal", {{{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, {0, 2, 1}, {true, true, false},
        "x <- -i, y <- -k, z <- j"},
    // Tilted by 30 degrees about x: still closest to RAS.
    {"oblique", {{{-1, 0, 0}, {0, -0.866, 0.5}, {0, -0.5, 0.866}}}, {0, 1, 2}, {true, false, true},
        "x <- -i, y <- j, z <- -k"},
};

class Orientation : public ::testing::TestWithParam<OrientationCase> { };

TEST_P(Orientation, PutsTheHeadUpright)
{
    const OrientationCase& c = GetParam();
    Scan scan;
    scan.oriented = true;
    scan.direction = c.direction;
    AxisOrder order = uprightAxisOrder(scan);
    EXPECT_EQ(order.fileAxis, c.fileAxis);
    EXPECT_EQ(order.reversed, c.reversed);
    EXPECT_EQ(describeAxisOrder(order), c.description);
}

INSTANTIATE_TEST_SUITE_P(Table, Orientation, ::testing::ValuesIn(orientations),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return std::string(info.param.name); });

TEST(Orientation, AScanWithoutOneKeepsTheFileOrder)
{
    Scan scan;
    scan.direction = orientations[0].direction;   // ignored: not oriented
    AxisOrder order = uprightAxisOrder(scan);
    EXPECT_EQ(order.fileAxis, (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(order.reversed, (std::array<bool, 3>{false, false, false}));
}

TEST(SampleWalk, VisitsEveryFileSampleOnceInTheNewOrder)
{
    const std::array<int64_t, 3> size{2, 3, 4};
    AxisOrder order;
    order.fileAxis = {2, 0, 1};
    order.reversed = {true, false, true};
    SampleWalk walk = sampleWalk(size, order);
    EXPECT_EQ(walk.size, (std::array<int64_t, 3>{4, 2, 3}));
    // Volume (0, 0, 0) is file (i, j, k) = (0, 2, 3); volume x runs down k, z down j.
    EXPECT_EQ(walk.first, 0 + 2 * 2 + 3 * 6);
    EXPECT_EQ(walk.step, (std::array<int64_t, 3>{-6, 1, -2}));
    std::vector<int> seen(24, 0);
    for (int64_t z = 0; z < walk.size[2]; ++z)
        for (int64_t y = 0; y < walk.size[1]; ++y)
            for (int64_t x = 0; x < walk.size[0]; ++x)
                ++seen[size_t(walk.first + x * walk.step[0] + y * walk.step[1] + z * walk.step[2])];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 24);
}

class ConvertScan : public ::testing::Test {
protected:
    void SetUp() override { request.output = (dir / "out.dat").string(); }
    ConversionResult convertQuietly(const Scan& scan)
    {
        ::testing::internal::CaptureStdout();
        ConversionResult result;
        try {
            result = convertScan(scan, request);
        } catch (...) {
            console = ::testing::internal::GetCapturedStdout();
            throw;
        }
        console = ::testing::internal::GetCapturedStdout();
        return result;
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempFolder dir{"kestrane_convert"};
    ConversionRequest request;
    std::string console;
};

uint16_t sampleOf(const std::string& dat, size_t index)
{
    return uint16_t(uint8_t(dat[6 + 2 * index]) | (uint8_t(dat[7 + 2 * index]) << 8));
}

TEST_F(ConvertScan, WritesTheReorderedSamplesTheSizesAndTheSpacing)
{
    // RAS file axes, 2 x 3 x 2, value = 100 * i + 10 * j + k; window 0 to 4095 keeps them.
    std::vector<int16_t> values;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 2; ++i)
                values.push_back(int16_t(100 * i + 10 * j + k));
    Scan scan = scanOf(values, {2, 3, 2});
    scan.oriented = true;
    scan.direction = orientations[0].direction;
    scan.spacing = {0.5, 0.75, 3.0};
    request.windowGiven = true;
    request.window = {0.0, 4095.0};
    ConversionResult result = convertQuietly(scan);
    EXPECT_EQ(files(), (std::vector<std::string>{"out.dat", "out.ini"}));

    const std::string dat = readFile(request.output);
    ASSERT_EQ(dat.size(), 6u + 2 * 12);
    EXPECT_EQ(dat.substr(0, 6), std::string("\x02\x00\x03\x00\x02\x00", 6));
    // x <- -i, y <- j, z <- -k: volume (x, y, z) holds file (1 - x, y, 1 - z).
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(sampleOf(dat, size_t(x + 2 * (y + 3 * z))), 100 * (1 - x) + 10 * y + (1 - z));
    VoxelSpacing spacing = readVoxelSpacing(request.output);
    EXPECT_EQ(spacing.x, 0.5f);
    EXPECT_EQ(spacing.y, 0.75f);
    EXPECT_EQ(spacing.z, 3.0f);
    EXPECT_EQ(readFile((dir / "out.ini").string()),
        "[DatFile]\noldDat Spacing X=0.5\noldDat Spacing Y=0.75\noldDat Spacing Z=3\n"
        "[Scan]\n; x from the patient's right to left, y from back to front, z from head to feet\n"
        "Axes=patient\n; the scan's values that became 0 and 4095\nWindow Low=0\nWindow High=4095\n");
    EXPECT_NE(console.find("- Axes: x <- -i, y <- j, z <- -k"), std::string::npos) << console;
    EXPECT_NE(console.find("\r- Converting (0%) ...\r- Converting (100%) ...\n"), std::string::npos)
        << console;
    EXPECT_EQ(result.size, (std::array<int64_t, 3>{2, 3, 2}));
}

TEST_F(ConvertScan, DefaultWindowIsTheHalfPercentilesAndIsPrinted)
{
    std::vector<float> values(1000);
    std::iota(values.begin(), values.end(), 0.0f);   // 0 .. 999
    Scan scan = scanOf(values, {10, 10, 10});
    ConversionResult result = convertQuietly(scan);
    EXPECT_DOUBLE_EQ(result.window.low, 4.995);   // rank 0.005 * 999
    EXPECT_DOUBLE_EQ(result.window.high, 994.005);
    EXPECT_NE(
        console.find("- Window: 4.995 (0.5th percentile) to 994.005 (99.5th percentile) becomes 0 to 4095."),
        std::string::npos)
        << console;
    const std::string dat = readFile(request.output);
    EXPECT_EQ(sampleOf(dat, 0), 0);
    EXPECT_EQ(sampleOf(dat, 500), uint16_t(std::lround((500 - 4.995) / (994.005 - 4.995) * 4095)));
    EXPECT_EQ(sampleOf(dat, 999), 4095);
}

// The side file says whether the axes are the patient's and which scan values the window
// took, and the volume reader reads both back.
TEST_F(ConvertScan, TheSideFileMarksKnownAxesAndTheWindow)
{
    std::vector<float> values(8, 1.0f);
    for (bool oriented : {true, false}) {
        SCOPED_TRACE(oriented);
        Scan scan = scanOf(values, {2, 2, 2});
        scan.oriented = oriented;
        if (oriented)
            scan.direction = orientations[0].direction;
        request.windowGiven = true;
        request.window = {-1024.5, 2375.25};
        convertQuietly(scan);
        const ScanFacts facts = readScanFacts(request.output);
        EXPECT_EQ(facts.axesKnown, oriented);
        EXPECT_TRUE(facts.windowKnown);
        EXPECT_EQ(facts.windowLow, -1024.5);
        EXPECT_EQ(facts.windowHigh, 2375.25);
    }
}

TEST_F(ConvertScan, ReportsProgressOncePerPercentInOrder)
{
    std::vector<uint8_t> values(2 * 2 * 300, 7);   // more slices than percents
    convertQuietly(scanOf(values, {2, 2, 300}));
    std::string expected;
    for (int percent = 0; percent <= 100; ++percent)
        expected += "\r- Converting (" + std::to_string(percent) + "%) ...";
    EXPECT_NE(console.find(expected + "\n- Wrote '"), std::string::npos) << console;
}

TEST_F(ConvertScan, AMaskWithEqualPercentilesUsesItsWholeRange)
{
    std::vector<uint8_t> values(1000, 0);
    values[10] = 1;
    ConversionResult result = convertQuietly(scanOf(values, {10, 10, 10}));
    EXPECT_EQ(result.window.low, 0.0);
    EXPECT_EQ(result.window.high, 1.0);
    EXPECT_EQ(sampleOf(readFile(request.output), 10), 4095);
}

TEST_F(ConvertScan, SizesTheVolumeCannotHoldLeaveNoFile)
{
    std::vector<uint8_t> values(4, 0);
    struct {
        std::array<int64_t, 3> size;
        const char* message;
    } const cases[] = {
        {{70000, 1, 1}, "The scan has 70000 x 1 x 1 samples: a volume holds at most 65535 along an axis."},
        {{2, 0, 1}, "The scan has 2 x 0 x 1 samples: it holds none along an axis."},
    };
    for (const auto& c : cases) {
        Scan scan = scanOf(values, c.size);
        EXPECT_EQ(failureOf<ImportError>([&] { convertQuietly(scan); }), c.message);
        EXPECT_TRUE(files().empty());
    }
}

TEST_F(ConvertScan, AnUnwritableFolderIsAClearFailure)
{
    std::vector<uint8_t> values(8, 0);
    request.output = (dir / "missing" / "out.dat").string();
    std::string failure = failureOf<ImportError>([&] { convertQuietly(scanOf(values, {2, 2, 2})); });
    EXPECT_EQ(
        failure.rfind("Cannot create a file beside '" + request.output + "': No such file or directory.", 0),
        0u)
        << failure;
    EXPECT_TRUE(files().empty());
}

// The earlier pair stays whole when the side file cannot take its place (here a folder).
TEST_F(ConvertScan, AFailedSideFileRenameRestoresTheEarlierVolume)
{
    writeFile((dir / "out.dat").string(), "earlier");
    fs::create_directories(dir / "out.ini" / "inside");
    std::vector<uint8_t> values(8, 0);
    const std::string failure = failureOf<ImportError>([&] { convertQuietly(scanOf(values, {2, 2, 2})); });
    EXPECT_EQ(failure.rfind("Cannot rename the side file to '" + (dir / "out.ini").string() + "'", 0), 0u) << failure;
    EXPECT_EQ(readFile((dir / "out.dat").string()), "earlier");
    EXPECT_EQ(files(), (std::vector<std::string>{"out.dat", "out.ini"}));
}

// While the samples are written nothing in the folder has a name, so that no failure (a
// folder turned read-only under the writer included) can leave a temporary file behind.
TEST_F(ConvertScan, NothingIsNamedWhileWriting)
{
    {
        ConvertedFiles files(request.output);
        files.writeSizes({2, 2, 2});
        EXPECT_TRUE(this->files().empty());
    }
    EXPECT_TRUE(files().empty());
}

}   // namespace
