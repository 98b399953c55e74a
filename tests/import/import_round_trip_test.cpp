// The real kestrane-import on small scans that the tests write with the formats' own
// libraries: the samples and spacing of the ".dat" and ".ini" it leaves, read back by the
// viewer's reader, and for each bad input its message, exit status 1 and no output at all.
#include "tests/support/test_files.h"
#include "tools/scan_files.h"
#include "volume/ini_file.h"
#include "volume/volume.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class ImportRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
            ("kestrane_import_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string in(const std::string& name) const { return (dir / "in" / name).string(); }
    std::string out(const std::string& name) const { return (dir / "out" / name).string(); }

    Outcome run(const std::vector<std::string>& args) const
    {
        std::string command = "'" KESTRANE_IMPORT_EXECUTABLE "'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        const std::string outLog = (dir / "stdout").string(), errLog = (dir / "stderr").string();
        command += " >'" + outLog + "' 2>'" + errLog + "'";
        Outcome result;
        int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readFile(outLog);
        result.err = readFile(errLog);
        return result;
    }

    std::vector<std::string> outputs() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// 5 x 4 x 3 samples (and more volumes after the first), every one different.
ScanFile smallScan(SampleType type, double first, double step)
{
    ScanFile scan;
    scan.type = type;
    scan.size = {5, 4, 3, 1};
    scan.spacing = {0.8, 1.25, 3.0};
    for (int n = 0; n < 60; ++n)
        scan.values.push_back(first + step * n);
    return scan;
}

// NIfTI and NRRD count patient axes as RAS, DICOM as LPS; both fixtures below are axial:
// i to the patient's right (NIfTI, NRRD) or left (DICOM), j to the front or back, k up.
const std::array<Direction, 3> ras{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

struct RoundTrip {
    const char* name;
    const char* file;   // in the input folder; a folder for DICOM
    std::function<void(const std::string& path, ScanFile& scan)> write;
    SampleType type;
    double first, step;        // stored values first + step * n
    double slope, intercept;   // NIfTI and DICOM scaling (0: none)
    // The file voxel that volume voxel (x, y, z) holds: file axis and direction of each.
    std::array<int, 3> fileAxis;
    std::array<bool, 3> reversed;
    int volumes = 1;
};

// Upright from RAS: x <- -i, y <- j, z <- -k; from LPS: x <- i, y <- -j, z <- -k.
constexpr std::array<int, 3> sameAxes{0, 1, 2};
constexpr std::array<bool, 3> fromRas{true, false, true};
constexpr std::array<bool, 3> fromLps{false, true, true};
constexpr std::array<bool, 3> kept{false, false, false};

auto nifti(int version)
{
    return [version](const std::string& p, ScanFile& s) { writeNiftiFile(p, s, version); };
}
auto nrrd(bool gzip)
{
    return [gzip](const std::string& p, ScanFile& s) { writeNrrdFile(p, s, gzip); };
}
auto unoriented = [](const std::string& p, ScanFile& s) {
    s.oriented = false;
    writeNiftiFile(p, s);
};
// Three slices, written out of order.
auto dicom = [](const std::string& p, ScanFile& s) { writeDicomSeries(p, s, {2, 0, 1}); };

const RoundTrip roundTrips[] = {
    {"nifti1_uint8", "scan.nii", nifti(1), SampleType::UInt8, 3, 4, 0, 0, sameAxes, fromRas},
    {"nifti1_int16", "scan.nii", nifti(1), SampleType::Int16, -1000, 37, 0, 0, sameAxes, fromRas},
    {"nifti1_float32_slope", "scan.nii", nifti(1), SampleType::Float32, -1.5, 0.25, 2.5, -100, sameAxes,
        fromRas},
    {"nifti2_int16", "scan.nii", nifti(2), SampleType::Int16, -7, 3, 0, 0, sameAxes, fromRas},
    {"nifti1_gzipped", "scan.nii.gz", nifti(1), SampleType::UInt16, 1000, 999, 0, 0, sameAxes, fromRas},
    {"nifti2_gzipped_float64", "scan.nii.gz", nifti(2), SampleType::Float64, 1e-3, 1e-4, 0, 0, sameAxes,
        fromRas},
    {"nifti1_pair_int32", "scan.hdr", nifti(1), SampleType::Int32, -100000, 4321, 0, 0, sameAxes, fromRas},
    {"nifti1_4d_first_volume", "scan.nii", nifti(1), SampleType::Int16, 0, 1, 0, 0, sameAxes, fromRas, 3},
    {"nifti1_without_orientation", "scan.nii", unoriented, SampleType::Int8, -90, 3, 0, 0, sameAxes, kept},
    {"nrrd_attached_raw", "scan.nrrd", nrrd(false), SampleType::Int16, -500, 11, 0, 0, sameAxes, fromRas},
    {"nrrd_attached_gzip", "scan.nrrd", nrrd(true), SampleType::Float32, 0.5, 0.5, 0, 0, sameAxes, fromRas},
    {"nrrd_detached_raw", "scan.nhdr", nrrd(false), SampleType::UInt16, 7, 70, 0, 0, sameAxes, fromRas},
    {"nrrd_detached_gzip", "scan.nhdr", nrrd(true), SampleType::Int16, -3000, 100, 0, 0, sameAxes, fromRas},
    {"nrrd_4d_first_volume", "scan.nrrd", nrrd(false), SampleType::UInt8, 0, 1, 0, 0, sameAxes, fromRas, 4},
    {"dicom_series", "series", dicom, SampleType::Int16, -1024, 50, 1, -1024, sameAxes, fromLps},
};

void PrintTo(const RoundTrip& trip, std::ostream* os) { *os << trip.name; }

class Converts : public ImportRun, public ::testing::WithParamInterface<RoundTrip> { };

TEST_P(Converts, TheSamplesAndSpacingTheViewerLoads)
{
    const RoundTrip& trip = GetParam();
    ScanFile scan = smallScan(trip.type, trip.first, trip.step);
    scan.size[3] = trip.volumes;
    scan.values.clear();
    for (int n = 0; n < 60 * trip.volumes; ++n)   // later volumes differ from the first
        scan.values.push_back(trip.first + trip.step * (n % 60) + (n >= 60 ? trip.step : 0.0));
    scan.direction = ras;
    scan.slope = trip.slope;
    scan.intercept = trip.intercept;
    const std::string input = in(trip.file);
    ASSERT_NO_THROW(trip.write(input, scan));

    // The physical values span the window exactly.
    const double slope = trip.slope == 0 ? 1.0 : trip.slope;
    const double low = trip.first * slope + trip.intercept;
    const double high = (trip.first + 59 * trip.step) * slope + trip.intercept;
    const Outcome result =
        run({input, out("head.dat"), "--window", std::to_string(low), std::to_string(high)});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(outputs(), (std::vector<std::string>{"head.dat", "head.ini"}));
    if (trip.volumes > 1) {
        EXPECT_NE(result.out.find("- The scan holds " + std::to_string(trip.volumes) +
                      " volumes: the first one is converted.\n"),
            std::string::npos)
            << result.out;
    }

    const std::string dat = readFile(out("head.dat"));
    ASSERT_EQ(dat.size(), 6u + 2 * 60);
    EXPECT_EQ(dat.substr(0, 6), std::string("\x05\x00\x04\x00\x03\x00", 6));
    Volume volume;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(readVolumeFile(out("head.dat"), volume));
    ::testing::internal::GetCapturedStdout();
    const std::array<int, 3> fileSize{5, 4, 3};
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                std::array<int, 3> v{x, y, z}, f{};
                for (int axis = 0; axis < 3; ++axis) {
                    int from = trip.fileAxis[axis];
                    f[from] = trip.reversed[axis] ? fileSize[from] - 1 - v[axis] : v[axis];
                }
                const int n = f[0] + 5 * (f[1] + 4 * f[2]);
                const double value = (trip.first + trip.step * n) * slope + trip.intercept;
                const long expected = std::lround((value - low) / (high - low) * 4095.0);
                const size_t index = size_t(x + 5 * (y + 4 * z));
                const int sample = uint8_t(dat[6 + 2 * index]) | (uint8_t(dat[7 + 2 * index]) << 8);
                ASSERT_NEAR(sample, expected, 1)
                    << "voxel " << x << " " << y << " " << z;   // float32 rounding
                EXPECT_FLOAT_EQ(*volume.sampleAt(x, y, z), float(sample / 4095.0));
            }
    EXPECT_EQ(volume.spacingX, 0.8f);
    EXPECT_EQ(volume.spacingY, 1.25f);
    EXPECT_EQ(volume.spacingZ, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, Converts, ::testing::ValuesIn(roundTrips),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST_F(ImportRun, PrintsThePercentileWindowItChose)
{
    ScanFile scan = smallScan(SampleType::Int16, 0, 10);   // 0 .. 590
    scan.direction = ras;
    writeNiftiFile(in("scan.nii"), scan);
    const Outcome result = run({in("scan.nii"), out("head.dat")});
    ASSERT_EQ(result.status, 0) << result.err;
    // Ranks 0.005 * 59 and 0.995 * 59 of the values 0, 10, ..., 590.
    EXPECT_NE(result.out.find(
                  "- Window: 2.95 (0.5th percentile) to 587.05 (99.5th percentile) becomes 0 to 4095.\n"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(
                  "- Axes: x <- -i, y <- j, z <- -k (x from the patient's right to left, y from back to "
                  "front, z from head to feet).\n"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("- Wrote '" + out("head.dat") + "' (5 x 4 x 3, spacing 0.8 x 1.25 x 3) and '" +
                  out("head.ini") + "'.\n"),
        std::string::npos)
        << result.out;
}

// Bad inputs: each written into the input folder by make (nothing for a missing one).
struct BadInput {
    const char* name;
    const char* file;
    std::function<void(const ImportRun& run, const std::string& path)> make;
    std::string message;       // the line after "+ Error converting file.", "{}" for the input path
    bool prefixOnly = false;   // the message goes on with the library's explanation
    std::vector<std::string> options{};
};

void patchBytes(const std::string& path, size_t offset, const std::string& bytes)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(std::streamoff(offset));
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

ScanFile tinyScan(std::array<int64_t, 4> size)
{
    ScanFile scan;
    scan.type = SampleType::UInt8;
    scan.size = size;
    scan.direction = ras;
    scan.values.assign(size_t(size[0] * size[1] * size[2] * size[3]), 1.0);
    return scan;
}

const BadInput badInputs[] = {
    {"too_long_an_axis", "wide.nii",
        [](const ImportRun&, const std::string& p) {
            writeNiftiFile(p, tinyScan({70000, 2, 2, 1}));
        },
        "The scan has 70000 x 2 x 2 samples: a volume holds at most 65535 along an axis."},
    {"too_long_an_nrrd_axis", "wide.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeNrrdFile(p, tinyScan({2, 2, 70000, 1}), true);
        },
        "The scan has 2 x 2 x 70000 samples: a volume holds at most 65535 along an axis."},
    {"a_flat_image", "flat.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeNrrdFile(p, tinyScan({4, 4, 1, 1}), false);
        },
        "The scan has 4 x 4 x 1 samples: a volume needs at least 2 along every axis."},
    {"rgb_nifti", "colour.nii",
        [](const ImportRun&, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            patchBytes(p, 70, std::string("\x80\x00\x18\x00", 4));   // datatype RGB24, 24 bits
        },
        "'{}' holds RGB24 samples: only scalar volumes can be converted."},
    {"vector_nrrd", "field.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeFile(p,
                "NRRD0004\ntype: float\ndimension: 4\nsizes: 3 2 2 2\nkinds: 3-vector domain domain domain\n"
                "encoding: raw\nendian: little\n\n" +
                    std::string(3 * 8 * 4, '\0'));
        },
        "'{}' holds 3-component values: only scalar volumes can be converted."},
    {"missing_nrrd_data_file", "detached.nhdr",
        [](const ImportRun&, const std::string& p) {
            writeNrrdFile(p, tinyScan({2, 2, 2, 1}), false);
            fs::remove(fs::path(p).replace_extension(".raw"));
        },
        "The data file '{dir}detached.raw' of '{}' is missing."},
    {"missing_nifti_image_file", "pair.hdr",
        [](const ImportRun&, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            fs::remove(fs::path(p).replace_extension(".img"));
        },
        "The data file '{dir}pair.img' of '{}' is missing."},
    {"short_nifti_data", "short.nii",
        [](const ImportRun&, const std::string& p) {
            writeNiftiFile(p, tinyScan({8, 8, 8, 1}));
            fs::resize_file(p, fs::file_size(p) - 100);
        },
        "The data of '{}' is cut short: it holds 764 of the 864 bytes its header claims."},
    {"bad_nifti_header", "noise.nii",
        [](const ImportRun&, const std::string& p) { writeFile(p, std::string(400, 'x')); },
        "The NIfTI header of '{}' cannot be read: the file is damaged or not NIfTI."},
    {"bad_nrrd_header", "broken.nrrd",
        [](const ImportRun&, const std::string& p) { writeFile(p, "NRRD0004\ntype: nonsense\n\n"); },
        "The NRRD header of '{}' cannot be read: ", true},
    {"unknown_format", "notes.txt",
        [](const ImportRun&, const std::string& p) { writeFile(p, "just text\n"); },
        "The format of '{}' is not known: kestrane-import reads NIfTI (.nii, .nii.gz, .hdr/.img), NRRD "
        "(.nrrd, "
        ".nhdr) and DICOM series (a folder)."},
    {"missing_input", "nothing.nii", nullptr, "'{}' does not exist."},
    {"folder_without_dicom", "empty", [](const ImportRun&, const std::string& p) { fs::create_directory(p); },
        "The folder '{}' holds no DICOM file."},
    {"two_dicom_series", "series",
        [](const ImportRun&, const std::string& p) {
            writeDicomSeries(p, tinyScan({2, 2, 3, 1}), {0, 1, 2});
            writeDicomSeries(p + "-other", tinyScan({2, 2, 3, 1}), {0, 1, 2});
            fs::copy_file(p + "-other/slice-00.dcm", p + "/other.dcm");
        },
        "The folder '{}' holds 2 DICOM series: give a folder with the slices of one."},
    {"damaged_dicom_slice", "series",
        [](const ImportRun&, const std::string& p) {
            writeDicomSeries(p, tinyScan({64, 64, 3, 1}), {0, 1, 2});
            fs::resize_file(p + "/slice-01.dcm", fs::file_size(p + "/slice-01.dcm") - 4000);
        },
        "The DICOM file '{}/slice-01.dcm' claims 4096 bytes for element (7fe0,0010), but only 96 remain."},
    {"window_upside_down", "scan.nii",
        [](const ImportRun&, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
        },
        "--window needs LOW below HIGH.", false, {"--window", "10", "-10"}},
    {"percentiles_out_of_range", "scan.nii",
        [](const ImportRun&, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
        },
        "--percentiles needs 0 <= P1 < P2 <= 100.", false, {"--percentiles", "1", "101"}},
};

void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.name; }

std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

class Refuses : public ImportRun, public ::testing::WithParamInterface<BadInput> { };

TEST_P(Refuses, WithItsMessageStatusOneAndNoOutput)
{
    const BadInput& bad = GetParam();
    const std::string input = in(bad.file);
    if (bad.make) {
        ASSERT_NO_THROW(bad.make(*this, input));
    }
    std::vector<std::string> args{input, out("head.dat")};
    args.insert(args.end(), bad.options.begin(), bad.options.end());
    const Outcome result = run(args);
    EXPECT_EQ(result.status, 1);
    const std::string message =
        "+ Error converting file.\n+ " + replaced(replaced(bad.message, "{}", input), "{dir}", in(""));
    if (bad.prefixOnly)
        EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    else
        EXPECT_EQ(result.err, message + "\n");
    EXPECT_TRUE(outputs().empty());
}

INSTANTIATE_TEST_SUITE_P(EachBadInput, Refuses, ::testing::ValuesIn(badInputs),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST_F(ImportRun, WithoutArgumentsShowsTheUsage)
{
    const Outcome result = run({});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        result.err.rfind("+ Error converting file.\n+ Give the input, the output and at most one of --window "
                         "or --percentiles.\nUsage: kestrane-import INPUT OUTPUT.dat",
            0),
        0u)
        << result.err;
}

TEST_F(ImportRun, AnUnwritableOutputFolderLeavesNothing)
{
    writeNiftiFile(in("scan.nii"), tinyScan({2, 2, 2, 1}));
    const Outcome result = run({in("scan.nii"), (dir / "out" / "missing" / "head.dat").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Cannot create a file beside"), std::string::npos) << result.err;
    EXPECT_TRUE(outputs().empty());
}

}   // namespace
