// The real kestrane-import on small scans that the tests write with the formats' own
// libraries: the samples and spacing of the ".dat" and ".ini" it leaves, read back by the
// viewer's reader, and for each bad input its message, exit status 1 and no output at all.
#include "import/scan_volume.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tools/scan_files.h"
#include "volume/ini_file.h"
#include "volume/volume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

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
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
    }

public:
    std::string in(const std::string& name) const { return (dir / "in" / name).string(); }
    std::string out(const std::string& name) const { return (dir / "out" / name).string(); }

protected:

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

    // The input folder's entries with their sizes.
    std::vector<std::string> inputs() const
    {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(dir / "in")) {
            std::error_code error;
            const auto size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
            entries.push_back(entry.path().string() + " " + std::to_string(size));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    std::vector<std::string> outputs() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder dir{"kestrane_import"};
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
                EXPECT_FLOAT_EQ(volume.density(x, y, z), float(sample / 4095.0));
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
    std::string output{};   // in the input folder instead of "out/head.dat"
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

// The slices of a DICOM series are written with implicit value representations: a tag, a 4-byte
// length, the value. These overwrite the value or the length of the first element with tag.
size_t dicomElementAt(const std::string& path, uint16_t group, uint16_t element)
{
    const std::string bytes = readFile(path);
    const char tag[4] = {char(group & 0xff), char(group >> 8), char(element & 0xff), char(element >> 8)};
    return bytes.find(std::string(tag, 4));
}

void patchDicomValue(const std::string& path, uint16_t group, uint16_t element, const std::string& value)
{
    patchBytes(path, dicomElementAt(path, group, element) + 8, value);
}

void patchDicomLength(const std::string& path, uint16_t group, uint16_t element, uint32_t length)
{
    const char bytes[4] = {char(length & 0xff), char(length >> 8 & 0xff), char(length >> 16 & 0xff), char(length >> 24)};
    patchBytes(path, dicomElementAt(path, group, element) + 4, std::string(bytes, 4));
}

std::string littleShort(uint16_t value) { return std::string{char(value & 0xff), char(value >> 8)}; }

void writeSeries(const std::string& folder) { writeDicomSeries(folder, tinyScan({4, 4, 3, 1}), {0, 1, 2}); }

// A detached NRRD header of 2 x 2 x 2 bytes whose data file line is given.
void writeDetachedHeader(const std::string& path, const std::string& dataFile)
{
    writeFile(path, "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 2 2 2\nencoding: raw\ndata file: " + dataFile + "\n");
}

void writeGzipFile(const std::string& path, const std::string& content)
{
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, content.data(), unsigned(content.size()));
    gzclose(file);
}

void makeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }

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
    {"only_nan_and_infinity", "nan.nii",
        [](const ImportRun&, const std::string& p) {
            ScanFile scan = tinyScan({2, 2, 2, 1});
            scan.type = SampleType::Float32;
            scan.values.assign(8, std::numeric_limits<double>::quiet_NaN());
            scan.values[3] = std::numeric_limits<double>::infinity();
            writeNiftiFile(p, scan);
        },
        "The scan holds no finite value."},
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
        ".nhdr) and DICOM (a file, a folder or a DICOMDIR)."},
    {"missing_input", "nothing.nii", nullptr, "'{}' does not exist."},
    {"folder_without_dicom", "empty", [](const ImportRun&, const std::string& p) { fs::create_directory(p); },
        "The folder '{}' holds no DICOM file."},
    {"damaged_dicom_slice", "series",
        [](const ImportRun&, const std::string& p) {
            writeDicomSeries(p, tinyScan({64, 64, 3, 1}), {0, 1, 2});
            fs::resize_file(p + "/slice-01.dcm", fs::file_size(p + "/slice-01.dcm") - 4000);
        },
        "The DICOM file '{}/slice-01.dcm' claims 4096 bytes for element (7fe0,0010), but only 96 remain."},
    // Made GDCM's image-position sorter assert before the geometry checks (found by fuzzing).
    {"a_dicom_file_the_fuzzer_found", "series",
        [](const ImportRun&, const std::string& p) {
            fs::create_directory(p);
            fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "fuzz/corpus/dicom/found_position_of_two_numbers.dcm",
                p + "/found.dcm");
        },
        "The DICOM file '{}/found.dcm' has element (4c53,4349) out of place."},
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
    // Hostile files: what the libraries handle badly is refused before they see it.
    {"printf_conversions_in_a_data_file_name", "x.nhdr",
        [](const ImportRun&, const std::string& p) { writeDetachedHeader(p, "x%d%s%s.raw 1 2 1"); },
        "The data file name 'x%d%s%s.raw 1 2 1' of '{}' is not a numbered pattern (one %d, %Nd or %0Nd, then first, last and step)."},
    {"a_wide_numbered_pattern", "x.nhdr",
        [](const ImportRun&, const std::string& p) { writeDetachedHeader(p, "x%0300d.raw 1 2 1"); },
        "The data file name 'x%0300d.raw 1 2 1' of '{}' is not a numbered pattern (one %d, %Nd or %0Nd, then first, last and step)."},
    {"a_field_over_a_kilobyte", "long.nrrd",
        [](const ImportRun&, const std::string& p) { writeFile(p, "NRRD0004\ntype: " + std::string(1100, '0') + "\n\n"); },
        "The NRRD header of '{}' has a line of 1106 characters (at most 255 are read): 'type: 0000000000000000000000000000000000...'."},
    {"a_data_file_name_over_255_characters", "x.nhdr",
        [](const ImportRun&, const std::string& p) { writeDetachedHeader(p, std::string(300, 'a') + ".raw"); },
        "The NRRD header of '{}' has a line of 315 characters (at most 255 are read): 'data file: aaaaaaaaaaaaaaaaaaaaaaaaaaaaa...'."},
    {"a_data_file_in_another_folder", "x.nhdr",
        [](const ImportRun& run, const std::string& p) {
            writeFile(run.out("../secret.txt"), std::string(8, 's'));
            writeDetachedHeader(p, "../secret.txt");
        },
        "The data file '../secret.txt' of '{}' lies outside the header's folder: only files in that folder or below it are read."},
    {"an_absolute_data_file", "x.nhdr", [](const ImportRun&, const std::string& p) { writeDetachedHeader(p, "/etc/hostname"); },
        "The data file '/etc/hostname' of '{}' lies outside the header's folder: only files in that folder or below it are read."},
    {"dev_zero_as_data_file", "x.nhdr", [](const ImportRun&, const std::string& p) { writeDetachedHeader(p, "/dev/zero"); },
        "The data file '/dev/zero' of '{}' lies outside the header's folder: only files in that folder or below it are read."},
    {"a_fifo_as_data_file", "x.nhdr",
        [](const ImportRun& run, const std::string& p) {
            makeFifo(run.in("data.raw"));
            writeDetachedHeader(p, "data.raw");
        },
        "The data file of '{}' cannot be used: '{dir}data.raw' is not a regular file (a FIFO)."},
    {"a_fifo_as_input", "fifo.nii", [](const ImportRun&, const std::string& p) { makeFifo(p); },
        "'{}' is not a regular file (a FIFO)."},
    {"an_image_file_that_is_a_folder", "pair.hdr",
        [](const ImportRun&, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            fs::remove(fs::path(p).replace_extension(".img"));
            fs::create_directory(fs::path(p).replace_extension(".img"));
        },
        "'{dir}pair.img' is not a regular file (a directory)."},
    {"an_image_file_that_is_a_fifo", "pair.hdr",
        [](const ImportRun&, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            fs::remove(fs::path(p).replace_extension(".img"));
            makeFifo(fs::path(p).replace_extension(".img"));
        },
        "'{dir}pair.img' is not a regular file (a FIFO)."},
    {"100k_key_value_lines", "many.nrrd",
        [](const ImportRun&, const std::string& p) {
            std::string header = "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 2 2 2\nencoding: raw\n";
            for (int i = 0; i < 100000; ++i)
                header += "key" + std::to_string(i) + ":=value\n";
            writeFile(p, header + "\n" + std::string(8, '\1'));
        },
        "The NRRD header of '{}' has more than 1000 key/value pairs."},
    {"gzip_of_random_bytes", "noise.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeFile(p, "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 4 4 4\nencoding: gzip\n\n" + std::string(64, '\x5a'));
        },
        "The gzip data of '{}' is damaged or not gzip at all."},
    {"a_gzip_stream_beyond_its_claim", "long.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeNrrdFile(p, tinyScan({4, 4, 4, 1}), true);
            std::string text = readFile(p);
            writeFile(p, replaced(text, "sizes: 4 4 4", "sizes: 2 2 2"));
        },
        "The gzip data of '{}' expands beyond the 8 bytes its header claims."},
    {"a_tiny_gzip_claiming_everything", "huge.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeNrrdFile(p, tinyScan({4, 4, 4, 1}), true);
            writeFile(p, replaced(readFile(p), "sizes: 4 4 4", "sizes: 65535 65535 65535"));
        },
        "The samples that '{}' claims need ", true},
    {"a_nifti_claiming_everything", "huge.nii.gz",
        [](const ImportRun&, const std::string& p) {
            ScanFile scan = tinyScan({4, 4, 4, 1});
            writeNiftiFile(p, scan);
            const std::string raw = (fs::path(p).parent_path() / "raw.nii").string();
            writeNiftiFile(raw, scan);
            patchBytes(raw, 42, littleShort(32767) + littleShort(32767) + littleShort(32767));   // int16 sizes
            writeGzipFile(p, readFile(raw));
            fs::remove(raw);
        },
        "The samples that '{}' claims need ", true},
    {"zeros_and_the_dicom_signature", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            writeFile(p + "/zeros.dcm", std::string(128, '\0') + "DICM");
        },
        "The DICOM file '{}/zeros.dcm' names no transfer syntax."},
    {"12_bits_allocated", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            patchDicomValue(p + "/slice-01.dcm", 0x0028, 0x0100, littleShort(12));
        },
        "'{}/slice-01.dcm' has 12 bits allocated per sample: 8, 16, 32 or 64 are read."},
    {"two_samples_per_pixel", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            patchDicomValue(p + "/slice-00.dcm", 0x0028, 0x0002, littleShort(2));
        },
        "'{}/slice-00.dcm' holds 2-component pixels: only scalar volumes can be converted."},
    {"a_fifo_in_a_series", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            makeFifo(p + "/fifo");
        },
        "The folder '{}' holds an entry that is not a slice file: '{}/fifo' is not a regular file (a FIFO)."},
    {"a_symlink_loop_in_a_series", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            fs::create_symlink("loop", p + "/loop");
        },
        "The folder '{}' holds an entry that is not a slice file: Cannot open '{}/loop': Too many levels of symbolic links."},
    {"a_slice_with_a_garbage_header", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            patchBytes(p + "/slice-02.dcm", 132, std::string(40, '\x7f'));
        },
        "The DICOM file '{}/slice-02.dcm' names no transfer syntax."},
    {"pixel_data_shorter_than_the_image", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            patchDicomValue(p + "/slice-00.dcm", 0x0028, 0x0010, littleShort(8));
        },
        "'{}/slice-00.dcm' holds 16 bytes of pixel data, fewer than its 4 x 8 pixels need (32)."},
    {"slices_claiming_65535_by_20000", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            for (const char* slice : {"/slice-00.dcm", "/slice-01.dcm", "/slice-02.dcm"}) {
                patchDicomValue(p + slice, 0x0028, 0x0010, littleShort(20000));
                patchDicomValue(p + slice, 0x0028, 0x0011, littleShort(65535));
            }
        },
        "'{}/slice-00.dcm' holds 16 bytes of pixel data, fewer than its 65535 x 20000 pixels need (1310700000)."},
    {"an_element_length_of_4_gb", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            patchDicomLength(p + "/slice-01.dcm", 0x0008, 0x0060, 0xfffffff0u);
        },
        "The DICOM file '{}/slice-01.dcm' claims 4294967280 bytes for element (0008,0060), but only ", true},
    {"an_output_that_is_the_other_half_of_the_pair", "pair.hdr",
        [](const ImportRun&, const std::string& p) { writeNiftiFile(p, tinyScan({2, 2, 2, 1})); },
        "The output '{dir}pair.img' would replace '{dir}pair.img', which the scan is read from.", false, {}, "pair.img"},
    {"an_output_that_is_an_nrrd_data_file", "detached.nhdr",
        [](const ImportRun&, const std::string& p) { writeNrrdFile(p, tinyScan({2, 2, 2, 1}), false); },
        "The output '{dir}detached.raw' would replace '{dir}detached.raw', which the scan is read from.", false, {},
        "detached.raw"},
    {"an_output_that_is_a_folder", "scan.nii",
        [](const ImportRun& run, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            fs::create_directory(run.in("out.dat"));
        },
        "The output '{dir}out.dat' is a folder: give the name of a .dat file.", false, {}, "out.dat"},
    {"a_read_only_output", "scan.nii",
        [](const ImportRun& run, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            writeFile(run.in("old.dat"), "old");
            fs::permissions(run.in("old.dat"), fs::perms::owner_read);
        },
        "The output '{dir}old.dat' is read-only: it is left as it is.", false, {}, "old.dat"},
};

void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.name; }


class Refuses : public ImportRun, public ::testing::WithParamInterface<BadInput> { };

TEST_P(Refuses, WithItsMessageStatusOneAndNoOutput)
{
    const BadInput& bad = GetParam();
    const std::string input = in(bad.file);
    if (bad.make) {
        ASSERT_NO_THROW(bad.make(*this, input));
    }
    const auto before = inputs();
    std::vector<std::string> args{input, bad.output.empty() ? out("head.dat") : in(bad.output)};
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
    EXPECT_EQ(inputs(), before) << "a file beside the input was written or removed";
}

// The viewer reads scans with the same isolated reader: the same refusal, and the volume it
// held stays as it was.
TEST_P(Refuses, InTheViewerToo)
{
    const BadInput& bad = GetParam();
    if (!bad.options.empty() || !bad.output.empty())
        return;   // the converter's own arguments
    const std::string input = in(bad.file);
    if (bad.make) {
        ASSERT_NO_THROW(bad.make(*this, input));
    }
    Volume volume;
    volume.sizeX = 7;
    std::string error;
    EXPECT_FALSE(readScanVolumeFile(input, volume, &error));
    const std::string message = replaced(replaced(bad.message, "{}", input), "{dir}", in(""));
    if (bad.prefixOnly)
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    else
        EXPECT_EQ(error, message);
    EXPECT_EQ(volume.sizeX, 7);
    EXPECT_EQ(volume.samples.size(), 1u);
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

namespace {

// The viewer's scan reader against the converter's files: the generated head, as NIfTI and
// NRRD, gives the very volume that kestrane-import writes.
TEST_F(ImportRun, TheViewerReadsAScanAsTheConverterWritesIt)
{
    const ScanFile head = makeHeadScan(40, 48, 24, {1.2, 1.2, 2.5});
    writeNiftiFile(in("head.nii.gz"), head);
    writeNrrdFile(in("head.nrrd"), head, true);
    for (const char* name : {"head.nii.gz", "head.nrrd"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run({in(name), out("head.dat")}).status, 0);
        Volume written, shown;
        ASSERT_TRUE(readVolumeFile(out("head.dat"), written));
        ASSERT_TRUE(readScanVolumeFile(in(name), shown));
        EXPECT_EQ(std::vector<int>({shown.sizeX, shown.sizeY, shown.sizeZ}),
            std::vector<int>({written.sizeX, written.sizeY, written.sizeZ}));
        EXPECT_EQ(std::vector<float>({shown.spacingX, shown.spacingY, shown.spacingZ}),
            std::vector<float>({written.spacingX, written.spacingY, written.spacingZ}));
        EXPECT_TRUE(shown.samples == written.samples);
    }
}

}   // namespace
