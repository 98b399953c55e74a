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
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace fs = std::filesystem;

namespace {

// What one run of the converter left: its exit status and both consoles. The status stays -1
// unless the shell ended normally, a value that no test expects.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Gives each test an "in" and an "out" folder of its own, with the console logs beside them, so
// that a look into either folder shows what the converter did there and nothing of the test's own
// bookkeeping.
class ImportRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
    }

public:
    // Public because the makers of the bad inputs are free functions that get the fixture and ask
    // it for paths. An empty name gives the folder with a slash at its end, which is what "{dir}"
    // stands for in the messages.
    std::string in(const std::string& name) const { return (dir / "in" / name).string(); }
    // A name such as "../secret.txt" leads to the folder above, a place that neither inputs() nor
    // outputs() looks at.
    std::string out(const std::string& name) const { return (dir / "out" / name).string(); }

protected:

    // Passes the arguments through the shell in single quotes. Spaces, percent signs and the like
    // arrive unchanged, but an argument may not hold a single quote.
    Outcome run(const std::vector<std::string>& args) const
    {
        std::string command = "'" KESTRANE_IMPORT_EXECUTABLE "'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        const std::string outLog = (dir / "stdout").string(), errLog = (dir / "stderr").string();
        // The logs are overwritten by each run, so they are read into the outcome before the next
        // one starts.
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
        // Lists folders and special files too, at any depth, so a file left behind in a series
        // folder shows up as well. Names and sizes are compared, not contents.
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(dir / "in")) {
            std::error_code error;
            // FIFOs, folders and links that lead nowhere count as size 0. The calls with an error
            // code keep a link to itself from throwing out of the listing.
            const auto size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
            entries.push_back(entry.path().string() + " " + std::to_string(size));
        }
        // A folder is walked in no fixed order; without sorting, two equal listings could compare
        // unequal.
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // Everything that lies directly in "out", temporary files included, so an empty list means
    // that a refused run left nothing there.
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
    // Three different distances, so that two axes swapped on the way would show in the spacing.
    scan.spacing = {0.8, 1.25, 3.0};
    // The samples are numbered with x fastest, then y, then z, the order in which the round trip
    // computes a voxel's number again.
    for (int n = 0; n < 60; ++n)
        scan.values.push_back(first + step * n);
    return scan;
}

// NIfTI and NRRD count patient axes as RAS, DICOM as LPS; both fixtures below are axial:
// i to the patient's right (NIfTI, NRRD) or left (DICOM), j to the front or back, k up.
const std::array<Direction, 3> ras{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// One row of the round trip: the writer, the stored values, their scaling, and the way the
// volume's axes run through the file. The expected samples are computed from these fields, not
// from the written file.
struct RoundTrip {
    const char* name;
    const char* file;   // in the input folder; a folder for DICOM
    // May change the scan it gets. The test takes its expectations from the row, so such a change
    // affects the file alone.
    std::function<void(const std::string& path, ScanFile& scan)> write;
    SampleType type;
    double first, step;        // stored values first + step * n
    // A slope of 0 counts as 1 in the test's own arithmetic, in which the intercept is still
    // added; the unscaled rows therefore give 0 for both.
    double slope, intercept;   // NIfTI and DICOM scaling (0: none)
    // The file voxel that volume voxel (x, y, z) holds: file axis and direction of each.
    std::array<int, 3> fileAxis;
    // True where the volume counts an axis from the other end of the file's: on an axis of 5
    // voxels, volume voxel 0 holds file voxel 4.
    std::array<bool, 3> reversed;
    // Volumes in the file along its fourth axis; the first is the one converted.
    int volumes = 1;
};

// Upright from RAS: x <- -i, y <- j, z <- -k; from LPS: x <- i, y <- -j, z <- -k.
constexpr std::array<int, 3> sameAxes{0, 1, 2};
// Volume voxel (0, 0, 0) then holds file voxel (4, 0, 2) of a 5 x 4 x 3 scan, sample 4 + 5 * (0 +
// 4 * 2) = 44.
constexpr std::array<bool, 3> fromRas{true, false, true};
// Here volume voxel (0, 0, 0) holds file voxel (0, 3, 2), sample 5 * (3 + 4 * 2) = 55.
constexpr std::array<bool, 3> fromLps{false, true, true};
// For a file without orientation: nothing tells which way its axes run, so the samples stay in
// file order.
constexpr std::array<bool, 3> kept{false, false, false};

// Binds the version and leaves the rest to the path: the ending chooses between one file, a
// gzipped one and a pair of .hdr and .img.
auto nifti(int version)
{
    return [version](const std::string& p, ScanFile& s) { writeNiftiFile(p, s, version); };
}
// Binds the encoding; the ending of the path, .nrrd or .nhdr, decides whether the data follow the
// header or lie in a file of their own.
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

// The stored values fit their types with room to tell mistakes apart. The gzipped UInt16 row, for
// example, ends at 1000 + 59 * 999 = 59941, which a reader that took the samples as signed would
// turn negative.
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

// Lets GoogleTest name the row in a failure instead of dumping the bytes of the struct.
void PrintTo(const RoundTrip& trip, std::ostream* os) { *os << trip.name; }

class Converts : public ImportRun, public ::testing::WithParamInterface<RoundTrip> { };

// Writes a scan, converts it with a window that fits its values, and checks the .dat twice: byte
// by byte against values computed from the row, then through the viewer's reader.
TEST_P(Converts, TheSamplesAndSpacingTheViewerLoads)
{
    const RoundTrip& trip = GetParam();
    ScanFile scan = smallScan(trip.type, trip.first, trip.step);
    scan.size[3] = trip.volumes;
    // The values made by smallScan cover one volume, so they are made again for all of them.
    scan.values.clear();
    // Each later volume is the first one raised by a step. Were the wrong volume converted, each
    // sample would be off by about 4095 / 59 = 69 levels, far outside the tolerance below.
    for (int n = 0; n < 60 * trip.volumes; ++n)   // later volumes differ from the first
        scan.values.push_back(trip.first + trip.step * (n % 60) + (n >= 60 ? trip.step : 0.0));
    scan.direction = ras;
    scan.slope = trip.slope;
    scan.intercept = trip.intercept;
    const std::string input = in(trip.file);
    ASSERT_NO_THROW(trip.write(input, scan));

    // The physical values span the window exactly.
    const double slope = trip.slope == 0 ? 1.0 : trip.slope;
    // In the row with slope 2.5 and intercept -100, low is -1.5 * 2.5 - 100 = -103.75 and high is
    // (-1.5 + 59 * 0.25) * 2.5 - 100 = -66.875. The lowest sample thus becomes 0 and the highest
    // 4095, with nothing clipped.
    const double low = trip.first * slope + trip.intercept;
    const double high = (trip.first + 59 * trip.step) * slope + trip.intercept;
    // std::to_string writes six decimals. That is enough for the smallest window here, 0.001 to
    // 0.0069; a row with finer values would get a rounded window and wrong expectations.
    const Outcome result =
        run({input, out("head.dat"), "--window", std::to_string(low), std::to_string(high)});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    // The whole folder is compared, so a temporary file left behind would fail this too.
    EXPECT_EQ(outputs(), (std::vector<std::string>{"head.dat", "head.ini"}));
    if (trip.volumes > 1) {
        EXPECT_NE(result.out.find("- The scan holds " + std::to_string(trip.volumes) +
                      " volumes: the first one is converted.\n"),
            std::string::npos)
            << result.out;
    }

    const std::string dat = readFile(out("head.dat"));
    // Three 16-bit sizes make 6 bytes, and 60 samples of two bytes follow: 126 in all, even when
    // the scan holds several volumes.
    ASSERT_EQ(dat.size(), 6u + 2 * 60);
    // The sizes 5, 4 and 3 with their low byte first. The length must be given, since the text
    // holds NUL bytes that would end it early.
    EXPECT_EQ(dat.substr(0, 6), std::string("\x05\x00\x04\x00\x03\x00", 6));
    Volume volume;
    ::testing::internal::CaptureStdout();
    // The rest of the test reads voxels from this volume, so a failed read ends it here.
    ASSERT_TRUE(readVolumeFile(out("head.dat"), volume));
    ::testing::internal::GetCapturedStdout();
    const std::array<int, 3> fileSize{5, 4, 3};
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // v is a place in the volume and f the place in the file it came from.
                std::array<int, 3> v{x, y, z}, f{};
                for (int axis = 0; axis < 3; ++axis) {
                    int from = trip.fileAxis[axis];
                    // On a reversed axis of 5 voxels, volume voxel 1 comes from file voxel 5 - 1 -
                    // 1 = 3.
                    f[from] = trip.reversed[axis] ? fileSize[from] - 1 - v[axis] : v[axis];
                }
                const int n = f[0] + 5 * (f[1] + 4 * f[2]);
                const double value = (trip.first + trip.step * n) * slope + trip.intercept;
                // The window maps low to 0 and high to 4095. Sample 44 of 0 to 59 lies at 44 / 59
                // of the way, which gives 3053.9 and rounds to 3054, whatever the slope.
                const long expected = std::lround((value - low) / (high - low) * 4095.0);
                const size_t index = size_t(x + 5 * (y + 4 * z));
                // Both bytes go through uint8_t first: where char is signed, a low byte of 0x80 or
                // more would otherwise spread its sign over the high byte.
                const int sample = uint8_t(dat[6 + 2 * index]) | (uint8_t(dat[7 + 2 * index]) << 8);
                ASSERT_NEAR(sample, expected, 1)
                    << "voxel " << x << " " << y << " " << z;   // float32 rounding
                // Compared with the sample as stored, not the computed one, so the tolerance of 1
                // above does not enter: the viewer must divide exactly this sample by 4095.
                EXPECT_FLOAT_EQ(volume.density(x, y, z), float(sample / 4095.0));
            }
    // Exact comparisons: the spacing passes through the text of the side file and has to come back
    // as the very same float.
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
    // Without --window the converter takes its default percentiles. Rank 0.295 falls between the
    // values 0 and 10 and gives 2.95, so the window is interpolated rather than set to the nearest
    // sample.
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
    // The sizes and spacings stand here in the volume's order, which for this scan is also the
    // file's: its axes are reversed but not exchanged.
    EXPECT_NE(result.out.find("- Wrote '" + out("head.dat") + "' (5 x 4 x 3, spacing 0.8 x 1.25 x 3) and '" +
                  out("head.ini") + "'.\n"),
        std::string::npos)
        << result.out;
}

// Bad inputs: each written into the input folder by make (nothing for a missing one).
struct BadInput {
    const char* name;
    // Below the input folder; for the DICOM series it names a folder that make has to create.
    const char* file;
    // Gets the fixture, for files beside or above the input, and the input's full path. Null where
    // the input is meant to be absent.
    std::function<void(const ImportRun& run, const std::string& path)> make;
    // Also takes "{dir}" for the input folder with its slash, for messages that name a second file
    // there.
    std::string message;       // the line after "+ Error converting file.", "{}" for the input path
    // Set where the rest of the message comes from a library or depends on a number that the row
    // does not fix.
    bool prefixOnly = false;   // the message goes on with the library's explanation
    // Extra arguments for the converter. The viewer has none of them, so its test passes over such
    // rows, as it does over rows with an output.
    std::vector<std::string> options{};
    // Lets the output collide with something in the input folder, such as the scan's own data
    // file.
    std::string output{};   // in the input folder instead of "out/head.dat"
};

// Overwrites bytes in place, so that everything behind them keeps its offset. Opening for reading
// as well as writing matters: for writing alone the stream would empty the file first.
void patchBytes(const std::string& path, size_t offset, const std::string& bytes)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(std::streamoff(offset));
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// The smallest valid scan for a purpose: all samples 1, with an orientation. Rows start from it
// and break one thing, so the refusal can have just one cause.
ScanFile tinyScan(std::array<int64_t, 4> size)
{
    ScanFile scan;
    scan.type = SampleType::UInt8;
    scan.size = size;
    scan.direction = ras;
    // The product of all four sizes, so a scan without further volumes needs 1 in the last place,
    // not 0.
    scan.values.assign(size_t(size[0] * size[1] * size[2] * size[3]), 1.0);
    return scan;
}

// The slices of a DICOM series are written with implicit value representations: a tag, a 4-byte
// length, the value. These overwrite the value or the length of the first element with tag.
size_t dicomElementAt(const std::string& path, uint16_t group, uint16_t element)
{
    const std::string bytes = readFile(path);
    // Group first, then element, each with its low byte first: (0028,0010) is searched as 28 00 10
    // 00.
    const char tag[4] = {char(group & 0xff), char(group >> 8), char(element & 0xff), char(element >> 8)};
    // Finds the first place where these four bytes stand. The callers add to the result unchecked,
    // so the tag must be present in the file.
    return bytes.find(std::string(tag, 4));
}

void patchDicomValue(const std::string& path, uint16_t group, uint16_t element, const std::string& value)
{
    // Skips the tag and the length, 4 bytes each. The length stays as it is, so a shorter value
    // leaves the end of the old one standing, and a longer one would run into the next element.
    patchBytes(path, dicomElementAt(path, group, element) + 8, value);
}

// Changes what the element claims to hold and leaves its bytes alone, so the claim and the file
// disagree.
void patchDicomLength(const std::string& path, uint16_t group, uint16_t element, uint32_t length)
{
    const char bytes[4] = {char(length & 0xff), char(length >> 8 & 0xff), char(length >> 16 & 0xff), char(length >> 24)};
    patchBytes(path, dicomElementAt(path, group, element) + 4, std::string(bytes, 4));
}

// Low byte first on any machine, since the bytes come from shifts and not from memory: 20000,
// which is 0x4e20, gives 20 4e.
std::string littleShort(uint16_t value) { return std::string{char(value & 0xff), char(value >> 8)}; }

// Three slices of 4 x 4 one-byte samples, so each file holds 16 bytes of pixel data, the number
// that the messages below count with.
void writeSeries(const std::string& folder) { writeDicomSeries(folder, tinyScan({4, 4, 3, 1}), {0, 1, 2}); }

// A detached NRRD header of 2 x 2 x 2 bytes whose data file line is given.
void writeDetachedHeader(const std::string& path, const std::string& dataFile)
{
    // The line is put in as given, so a row can pass a pattern, a path or a LIST. No data file is
    // written; a row that needs one makes it itself.
    writeFile(path, "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 2 2 2\nencoding: raw\ndata file: " + dataFile + "\n");
}

void writeGzipFile(const std::string& path, const std::string& content)
{
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, content.data(), unsigned(content.size()));
    gzclose(file);
}

// An ordinary open of a FIFO for reading waits until someone writes, so a reader that did not look
// at the file's type first would hang the test. A failed assertion leaves just this helper; the
// maker goes on, but the test is marked as failed.
void makeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }


// A DICOM file built element by element: the file meta information (explicit little endian)
// naming syntax, then the data set in it (implicit little endian or explicit).
struct DicomElement {
    // Group in the upper 16 bits, element in the lower. Comparing tags as numbers thus gives the
    // order in which a data set must hold them.
    uint32_t tag;
    // The two letters of a value representation, or "ITEMS", a mark of this test for compressed
    // pixel data that dicomElement treats apart.
    std::string vr;
    // The raw bytes without padding; dicomElement brings them to an even length.
    std::string value;
};

std::string littleLong(uint32_t value) { return littleShort(uint16_t(value & 0xffff)) + littleShort(uint16_t(value >> 16)); }

std::string dicomElement(const DicomElement& e, bool explicitVr)
{
    // DICOM values have even length: UI and OB are filled up with a NUL, the others with a blank.
    // The 19 characters of the explicit little endian syntax become 20, for example. Items come
    // with their own lengths and are left as they are.
    std::string value = e.value;
    if (value.size() % 2 != 0 && e.vr != "ITEMS")
        value.push_back(e.vr == "UI" || e.vr == "OB" ? '\0' : ' ');
    std::string bytes = littleShort(uint16_t(e.tag >> 16)) + littleShort(uint16_t(e.tag & 0xffff));
    // The length 0xffffffff means undefined: the value runs until the sequence delimiter that the
    // items must end with.
    if (e.vr == "ITEMS")   // encapsulated pixel data: OB of undefined length, its items in value
        return bytes + "OB" + std::string(2, '\0') + littleLong(0xffffffffu) + value;
    // Implicit files leave out the value representation and give each length in 4 bytes, so a
    // wrong representation can be shown in explicit files alone.
    if (!explicitVr)
        return bytes + littleLong(uint32_t(value.size())) + value;
    // In explicit files these representations have two reserved bytes and a 4-byte length, the
    // others a 2-byte length. With the wrong form a reader would lose its place at this element,
    // and the file would be refused for another reason.
    const bool longLength = e.vr == "OB" || e.vr == "OW" || e.vr == "UN" || e.vr == "SQ" || e.vr == "UT";
    return bytes + e.vr + (longLength ? std::string(2, '\0') + littleLong(uint32_t(value.size()))
                                      : littleShort(uint16_t(value.size()))) + value;
}

std::string dicomFile(const std::string& syntax, const std::vector<DicomElement>& elements)
{
    // A preamble of 128 bytes, the signature, and the syntax as the one file meta element. That
    // element is explicit in any DICOM file, even when the data set after it is implicit.
    std::string bytes = std::string(128, '\0') + "DICM" + dicomElement({0x00020010, "UI", syntax}, true);
    // Writes the elements in the order given and does not sort them, so they must come in
    // ascending order, as dicomImage leaves them.
    for (const DicomElement& e : elements)
        bytes += dicomElement(e, syntax != "1.2.840.10008.1.2");
    return bytes;
}

// A 4 x 4 image of 16-bit samples, with the elements given added in their place.
std::vector<DicomElement> dicomImage(std::vector<DicomElement> more, const std::string& pixels = std::string(32, '\1'))
{
    // Samples per pixel, rows, columns, bits allocated and pixels, in ascending order of their
    // tags. The default pixels fill the image exactly: 4 * 4 samples of 2 bytes are 32.
    std::vector<DicomElement> elements = {{0x00280002, "US", littleShort(1)}, {0x00280010, "US", littleShort(4)},
        {0x00280011, "US", littleShort(4)}, {0x00280100, "US", littleShort(16)}, {0x7fe00010, "OW", pixels}};
    for (const DicomElement& e : more) {
        // Finds the first element whose tag is not below the new one. An equal tag is replaced, as
        // when the rows are given again as text; otherwise the new element goes in before it, so
        // 0x00280004 lands between 0x00280002 and 0x00280010 and the order holds.
        auto at = std::find_if(elements.begin(), elements.end(), [&](const DicomElement& o) { return o.tag >= e.tag; });
        if (at != elements.end() && at->tag == e.tag)
            *at = e;
        else
            elements.insert(at, e);
    }
    return elements;
}

// Encapsulated pixel data: an empty offset table, then one fragment.
std::string oneFragment(const std::string& fragment)
{
    // The tag (fffe,e000) opens an item. The first item, of length 0, is the empty offset table;
    // the one with the fragment follows, and (fffe,e0dd) closes the sequence.
    const std::string item = littleShort(0xfffe) + littleShort(0xe000);
    return item + littleLong(0) + item + littleLong(uint32_t(fragment.size())) + fragment + littleShort(0xfffe) +
        littleShort(0xe0dd) + littleLong(0);
}

// A NIfTI-2 file of 2 x 2 x 2 bytes written byte by byte, with dim[0] and the data type given.
void writeNifti2Dimensions(const std::string& path, int64_t dimensions, int datatype = 2)
{
    // Low byte first, in as many bytes as asked. The value is unsigned, so -667 arrives as its
    // two's complement and is written with the bytes of a negative 64-bit number.
    auto number = [](uint64_t value, int width) {
        std::string bytes;
        for (int i = 0; i < width; ++i)
            bytes.push_back(char(value >> (8 * i) & 0xff));
        return bytes;
    };
    std::string header(540, '\0');
    header.replace(0, 4, number(540, 4));
    // The signature holds a NUL, so its length of 8 is given; the line ends in it are part of the
    // format.
    header.replace(4, 8, std::string("n+2\0\r\n\032\n", 8));
    header.replace(12, 2, number(uint64_t(datatype), 2));
    // Stays at 8 bits even when the row asks for another data type, for that row is to be refused
    // for its dimensions.
    header.replace(14, 2, number(8, 2));
    // The number of dimensions comes first, then the sizes. The sizes describe 2 x 2 x 2 samples
    // whatever that number claims, so the number alone is at fault.
    const int64_t dims[8] = {dimensions, 2, 2, 2, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        header.replace(size_t(16 + 8 * i), 8, number(uint64_t(dims[i]), 8));
        const double one = 1.0;
        uint64_t bits;
        // The voxel sizes are doubles in NIfTI-2. Copying the bits into an integer lets number()
        // write them low byte first like the rest.
        std::memcpy(&bits, &one, sizeof bits);
        header.replace(size_t(104 + 8 * i), 8, number(bits, 8));
    }
    // The samples start at 544: 540 bytes of header and the 4 bytes, all zero, that say no
    // extension follows.
    header.replace(168, 8, number(544, 8));   // vox_offset
    writeFile(path, header + std::string(4, '\0') + std::string(8, '\1'));
}

// Must stand before badInputs: its rows copy this text while the table is set up, and objects at
// namespace level are set up in the order they are defined in the file.
const std::string explicitLittle = "1.2.840.10008.1.2.1";

// A series folder of one such file.
std::function<void(const ImportRun&, const std::string&)> oneDicomFile(
    const std::string& name, const std::string& syntax, const std::vector<DicomElement>& more)
{
    // Captures copies, since the maker is called long after the arguments of this function are
    // gone.
    return [=](const ImportRun&, const std::string& p) {
        fs::create_directory(p);
        // The folder holds this file alone, so the refusal cannot come from a comparison with
        // other slices.
        writeFile(p + "/" + name, dicomFile(syntax, dicomImage(more)));
    };
}

// Each row gives one input that has to be refused, and the words for it. The names become test
// names and must be unique. Most rows start from a valid file and change one thing; a second fault
// could be found first and give another message.
const BadInput badInputs[] = {
    {"too_long_an_axis", "wide.nii",
        [](const ImportRun&, const std::string& p) {
            // The .dat keeps each size in 16 bits, which is where the limit of 65535 comes from.
            // The scan itself is well formed.
            writeNiftiFile(p, tinyScan({70000, 2, 2, 1}));
        },
        "The scan has 70000 x 2 x 2 samples: a volume holds at most 65535 along an axis."},
    {"too_long_an_nrrd_axis", "wide.nrrd",
        [](const ImportRun&, const std::string& p) {
            // The long axis is the last one here, so the check must cover more than the first.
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
            // The data are complete, 2 * 2 * 2 vectors of three 4-byte floats. The kind of the
            // first axis is therefore the reason, not a short file.
            writeFile(p,
                "NRRD0004\ntype: float\ndimension: 4\nsizes: 3 2 2 2\nkinds: 3-vector domain domain domain\n"
                "encoding: raw\nendian: little\n\n" +
                    std::string(3 * 8 * 4, '\0'));
        },
        "'{}' holds 3-component values: only scalar volumes can be converted."},
    {"missing_nrrd_data_file", "detached.nhdr",
        [](const ImportRun&, const std::string& p) {
            writeNrrdFile(p, tinyScan({2, 2, 2, 1}), false);
            // The header is left intact and still names the file, so the message can give both
            // paths.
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
            // 512 samples of one byte behind the 352 bytes before the data make 864; less 100
            // leaves 764.
            fs::resize_file(p, fs::file_size(p) - 100);
        },
        "The data of '{}' is cut short: it holds 764 of the 864 bytes its header claims."},
    {"only_nan_and_infinity", "nan.nii",
        [](const ImportRun&, const std::string& p) {
            ScanFile scan = tinyScan({2, 2, 2, 1});
            scan.type = SampleType::Float32;
            // Seven NaN and one infinity: the infinity must not be taken for an end of the window
            // either.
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
            // A slice holds 64 * 64 = 4096 bytes of pixels at its end, so cutting 4000 leaves 96
            // of them. The slices before and after it stay whole.
            fs::resize_file(p + "/slice-01.dcm", fs::file_size(p + "/slice-01.dcm") - 4000);
        },
        "The DICOM file '{}/slice-01.dcm' claims 4096 bytes for element (7fe0,0010), but only 96 remain."},
    // Made GDCM's image-position sorter assert before the geometry checks (found by fuzzing).
    {"a_dicom_file_the_fuzzer_found", "series",
        [](const ImportRun&, const std::string& p) {
            fs::create_directory(p);
            // Copied from the fuzzing corpus in the source tree under a plain name, so the message
            // does not depend on the name in the corpus.
            fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "fuzz/corpus/dicom/found_position_of_two_numbers.dcm",
                p + "/found.dcm");
        },
        "The DICOM file '{}/found.dcm' has element (4c53,4349) out of place."},
    {"window_upside_down", "scan.nii",
        [](const ImportRun&, const std::string& p) {
            // The scan is a valid one, so the arguments alone can be the reason for the refusal.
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
            // The file exists and holds the 8 bytes that the header asks for, so nothing but its
            // place outside the header's folder can lead to the refusal.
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
            // The name is harmless and lies in the right folder; the kind of file is what must be
            // noticed before anything waits for its content.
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
            // The name of the image file is taken by a folder, so a check that the path exists
            // would be satisfied; its type has to be looked at.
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
            // A hundred times the limit of 1000. The header is otherwise complete and the 8 bytes
            // of data follow it, so the pairs are the one reason to refuse it.
            for (int i = 0; i < 100000; ++i)
                header += "key" + std::to_string(i) + ":=value\n";
            writeFile(p, header + "\n" + std::string(8, '\1'));
        },
        "The NRRD header of '{}' has more than 1000 key/value pairs."},
    {"gzip_of_random_bytes", "noise.nrrd",
        [](const ImportRun&, const std::string& p) {
            // 64 bytes are just what 4 x 4 x 4 raw samples would need, so their number gives no
            // hint; the bytes have to be looked at as a gzip stream.
            writeFile(p, "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 4 4 4\nencoding: gzip\n\n" + std::string(64, '\x5a'));
        },
        "The gzip data of '{}' is damaged or not gzip at all."},
    {"a_gzip_stream_beyond_its_claim", "long.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeNrrdFile(p, tinyScan({4, 4, 4, 1}), true);
            std::string text = readFile(p);
            // The stream still unpacks to 64 bytes while the header now claims 2 * 2 * 2 = 8. The
            // replacement depends on the writer spelling the sizes line exactly so.
            writeFile(p, replaced(text, "sizes: 4 4 4", "sizes: 2 2 2"));
        },
        "The gzip data of '{}' expands beyond the 8 bytes its header claims."},
    {"a_tiny_gzip_claiming_everything", "huge.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeNrrdFile(p, tinyScan({4, 4, 4, 1}), true);
            // 65535 samples along each axis pass the limit for a single axis, yet together they
            // need about 2.8e14 bytes. The claim must be refused by its total, before any memory
            // is taken for it.
            writeFile(p, replaced(readFile(p), "sizes: 4 4 4", "sizes: 65535 65535 65535"));
        },
        "The samples that '{}' claims need ", true},
    {"a_nifti_claiming_everything", "huge.nii.gz",
        [](const ImportRun&, const std::string& p) {
            ScanFile scan = tinyScan({4, 4, 4, 1});
            writeNiftiFile(p, scan);
            // The sizes are changed in an uncompressed copy, because bytes inside a gzip stream
            // cannot be patched in place. The copy is packed under the input's name and then
            // removed, leaving one file in the folder.
            const std::string raw = (fs::path(p).parent_path() / "raw.nii").string();
            writeNiftiFile(raw, scan);
            // The largest sizes that the signed 16-bit fields of NIfTI-1 can give, each below the
            // limit for an axis; the total is about 3.5e13 samples.
            patchBytes(raw, 42, littleShort(32767) + littleShort(32767) + littleShort(32767));   // int16 sizes
            writeGzipFile(p, readFile(raw));
            fs::remove(raw);
        },
        "The samples that '{}' claims need ", true},
    {"zeros_and_the_dicom_signature", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            // A preamble and signature with nothing behind them. Three good slices lie beside the
            // file, so it must be refused and not passed over for their sake.
            writeFile(p + "/zeros.dcm", std::string(128, '\0') + "DICM");
        },
        "The DICOM file '{}/zeros.dcm' names no transfer syntax."},
    {"12_bits_allocated", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            // The element's length of 2 bytes stays right, so the value is read properly and
            // refused for what it says.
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
            // The link names itself, so following it ends in an error of the system, whose words
            // the message repeats.
            fs::create_symlink("loop", p + "/loop");
        },
        "The folder '{}' holds an entry that is not a slice file: Cannot open '{}/loop': Too many levels of symbolic links."},
    {"a_slice_with_a_garbage_header", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            // Offset 132 lies just behind the preamble of 128 bytes and the 4 of the signature.
            // The file still announces itself as DICOM, and what follows is noise.
            patchBytes(p + "/slice-02.dcm", 132, std::string(40, '\x7f'));
        },
        "The DICOM file '{}/slice-02.dcm' names no transfer syntax."},
    {"pixel_data_shorter_than_the_image", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            // Rows go from 4 to 8 while the pixels stay: 4 x 8 one-byte samples need 32 bytes and
            // 16 are there.
            patchDicomValue(p + "/slice-00.dcm", 0x0028, 0x0010, littleShort(8));
        },
        "'{}/slice-00.dcm' holds 16 bytes of pixel data, fewer than its 4 x 8 pixels need (32)."},
    {"slices_claiming_65535_by_20000", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            // All three slices are changed alike, so they agree with each other and the refusal
            // comes from the size. 65535 * 20000 is 1310700000 bytes for a slice that holds 16.
            for (const char* slice : {"/slice-00.dcm", "/slice-01.dcm", "/slice-02.dcm"}) {
                patchDicomValue(p + slice, 0x0028, 0x0010, littleShort(20000));
                patchDicomValue(p + slice, 0x0028, 0x0011, littleShort(65535));
            }
        },
        "'{}/slice-00.dcm' holds 16 bytes of pixel data, fewer than its 65535 x 20000 pixels need (1310700000)."},
    {"an_element_length_of_4_gb", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            // 0xfffffff0 is 4294967280, just below the value that means an undefined length, so it
            // has to be taken as a real claim. The rest of the message gives the bytes left in the
            // file, which the row leaves open.
            patchDicomLength(p + "/slice-01.dcm", 0x0008, 0x0060, 0xfffffff0u);
        },
        "The DICOM file '{}/slice-01.dcm' claims 4294967280 bytes for element (0008,0060), but only ", true},
    // The twelve faults of the hostile trial and its list of others, each with a fixture.
    {"an_ascii_nrrd_claiming_millions", "text.nrrd",
        [](const ImportRun&, const std::string& p) {
            // 200 * 200 * 50 is 2000000 values, of which three are spelled out.
            writeFile(p, "NRRD0004\ntype: short\ndimension: 3\nsizes: 200 200 50\nencoding: ascii\n\n1 2 3\n");
        },
        "The ASCII data of '{}' are cut short: they spell 3 of the 2000000 values its header claims."},
    {"a_tiny_zrl_nrrd", "zrl.nrrd",
        [](const ImportRun&, const std::string& p) {
            writeFile(p, "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 512 512 512\nencoding: zrl\n\n" + std::string(20, '\0'));
        },
        "'{}' holds zrl-encoded data, which is not read: use raw or gzip."},
    {"a_symlink_out_of_a_series", "series",
        [](const ImportRun& run, const std::string& p) {
            writeSeries(p);
            // A second, valid series above the input folder. The link leads to a good slice, so
            // only its place can be the reason for refusing it.
            writeSeries(run.out("../elsewhere"));
            fs::create_symlink(run.out("../elsewhere/slice-00.dcm"), p + "/outside.dcm");
        },
        "The folder '{}' holds a link to a file outside it: '{}/outside.dcm' (only the folder's own files are read)."},
    {"a_symlink_to_etc_shadow", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            // The message must be about the link leading outside, whether or not the user running
            // the test could read the target.
            fs::create_symlink("/etc/shadow", p + "/shadow");
        },
        "The folder '{}' holds a link to a file outside it: '{}/shadow' (only the folder's own files are read)."},
    {"nifti2_with_8_dimensions", "eight.nii",
        [](const ImportRun&, const std::string& p) { writeNifti2Dimensions(p, 8); },
        "The NIfTI header of '{}' gives 8 dimensions (dim[0]): 1 to 7 are read."},
    {"nifti2_with_32767_dimensions", "many.nii",
        [](const ImportRun&, const std::string& p) { writeNifti2Dimensions(p, 32767); },
        "The NIfTI header of '{}' gives 32767 dimensions (dim[0]): 1 to 7 are read."},
    {"nifti2_with_minus_667_dimensions_and_type_768", "negative.nii",
        [](const ImportRun&, const std::string& p) { writeNifti2Dimensions(p, -667, 768); },
        "The NIfTI header of '{}' gives -667 dimensions (dim[0]): 1 to 7 are read."},
    // Teem read past a line cut by a NUL, and takes every line after a LIST as a data file (found by fuzzing).
    {"a_nul_in_an_nrrd_line", "nul.nrrd",
        [](const ImportRun&, const std::string& p) {
            // The text is 40 bytes long with its NUL; without the length the string would end at
            // "uchar".
            writeFile(p, std::string("NRRD0004\ntype: uchar\0junk\ndimension: 3\n\n", 40));
        },
        "The NRRD header of '{}' has a NUL byte in a line."},
    {"more_after_a_list_of_data_files", "list.nhdr",
        [](const ImportRun& run, const std::string& p) {
            // The file that the list names is there and complete, so the refusal must come from
            // the lines after it.
            writeFile(run.in("a.raw"), std::string(8, '\1'));
            writeFile(p, "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 2 2 2\nencoding: raw\ndata file: LIST\na.raw\n\n/etc/hostname\n");
        },
        "The LIST of data files in '{}' is empty or followed by more: it must name the files, one a line, up to the end of the header."},
    {"an_ascii_value_of_3000_digits", "digits.nrrd",
        [](const ImportRun&, const std::string& p) {
            // The long value and the seven ones make the 8 that the header claims, so the count is
            // right and the length of one value is wrong.
            writeFile(p, "NRRD0004\ntype: double\ndimension: 3\nsizes: 2 2 2\nencoding: ascii\n\n" +
                    std::string(3000, '7') + " 1 1 1 1 1 1 1\n");
        },
        "The ASCII data of '{}' spell a value of 3000 characters (at most 128 are read)."},
    {"a_palette_image_without_a_palette", "series",
        oneDicomFile("palette.dcm", explicitLittle, {{0x00280004, "CS", "PALETTE COLOR"}}),
        "'{}/palette.dcm' is a palette image without its palette."},
    // GDCM takes this as a palette image and asserts (found by fuzzing).
    {"a_photometric_interpretation_cut_short", "series",
        oneDicomFile("cut.dcm", explicitLittle, {{0x00280004, "CS", "PALETTE COL"}}),
        "'{}/cut.dcm' gives an unknown photometric interpretation ('PALETTE COL')."},
    // GDCM asserts that a recognition code names ACR-NEMA (found by fuzzing).
    {"a_recognition_code_of_another_kind", "series", oneDicomFile("code.dcm", explicitLittle, {{0x00080010, "SH", "1.2.3"}}),
        "'{}/code.dcm' gives a recognition code (0008,0010) that is not ACR-NEMA's."},
    // GDCM read past what OpenJPEG decoded of this damaged stream (found by fuzzing).
    {"a_damaged_jpeg_2000_stream_the_fuzzer_found", "series",
        [](const ImportRun&, const std::string& p) {
            fs::create_directory(p);
            fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "fuzz/corpus/dicom/found_damaged_jpeg2000.dcm", p + "/found.dcm");
        },
        "'{}/found.dcm' holds JPEG 2000 pixel data that has a header that does not decode."},
    // GDCM asserts on pixel data that are neither OB nor OW (found by fuzzing).
    {"pixel_data_of_another_vr", "series", oneDicomFile("pixels.dcm", explicitLittle, {{0x7fe00010, "US", std::string(32, '\1')}}),
        "The DICOM file '{}/pixels.dcm' gives its pixel data the value representation US instead of OB or OW."},
    // GDCM's JPEG codecs assert on compressed pixel data without a fragment (found by fuzzing).
    {"compressed_pixels_without_a_fragment", "series",
        oneDicomFile("empty.dcm", "1.2.840.10008.1.2.4.50",
            {{0x7fe00010, "ITEMS", littleShort(0xfffe) + littleShort(0xe000) + littleLong(0) + littleShort(0xfffe) +
                    littleShort(0xe0dd) + littleLong(0)}}),
        "'{}/empty.dcm' holds compressed pixel data with fewer fragments than frames."},
    // GDCM asserts on a spacing of another VR (found by fuzzing).
    {"nominal_scanned_pixel_spacing_as_text", "series",
        oneDicomFile("spacing.dcm", explicitLittle, {{0x00182010, "SH", "1\\1"}}),
        "The DICOM file '{}/spacing.dcm' gives element (0018,2010) the value representation SH instead of DS."},
    // GDCM asserts on a rescale slope of 0, which a missing one beside an intercept is to it (found by fuzzing).
    {"a_rescale_slope_of_0", "series", oneDicomFile("slope.dcm", explicitLittle, {{0x00281053, "DS", "0"}}),
        "'{}/slope.dcm' gives a rescale slope of 0, or an intercept without a slope."},
    {"an_intercept_without_a_slope", "series", oneDicomFile("intercept.dcm", explicitLittle, {{0x00281052, "DS", "-1024"}}),
        "'{}/intercept.dcm' gives a rescale slope of 0, or an intercept without a slope."},
    // GDCM asserts on a file meta element that is a sequence (found by fuzzing).
    {"a_sequence_in_the_file_meta_information", "series",
        [](const ImportRun&, const std::string& p) {
            fs::create_directory(p);
            std::string bytes = dicomFile(explicitLittle, dicomImage({}));
            // Position 132 is right behind the signature, so the new element (0002,0001) stands
            // before (0002,0010) and the tags still ascend. It is refused for its representation,
            // not for its place.
            bytes.insert(132, dicomElement({0x00020001, "SQ", std::string(2, '\0')}, true));
            writeFile(p + "/meta.dcm", bytes);
        },
        "The DICOM file '{}/meta.dcm' gives element (0002,0001) the value representation SQ instead of OB."},
    {"rows_given_as_a_decimal_string", "series",
        oneDicomFile("vr.dcm", explicitLittle, {{0x00280010, "DS", "4"}}),
        "The DICOM file '{}/vr.dcm' gives element (0028,0010) the value representation DS instead of US."},
    {"damaged_jpeg_2000_pixels", "series",
        oneDicomFile("j2k.dcm", "1.2.840.10008.1.2.4.90", {{0x7fe00010, "ITEMS", oneFragment("\xff\x4f\xff\x51" + std::string(60, '\xee'))}}),
        "'{}/j2k.dcm' holds JPEG 2000 pixel data whose size or components differ from the image's."},
    {"jpeg_2000_pixels_of_noise", "series",
        oneDicomFile("j2k.dcm", "1.2.840.10008.1.2.4.91", {{0x7fe00010, "ITEMS", oneFragment(std::string(64, '\x5a'))}}),
        "'{}/j2k.dcm' holds JPEG 2000 pixel data that does not begin as a code stream does."},
    {"number_of_frames_1x", "series",
        oneDicomFile("frames.dcm", explicitLittle, {{0x00280008, "IS", "1x"}}),
        "'{}/frames.dcm' gives a number of frames that is not one from 1 to 65535."},
    {"pixel_spacing_0_0", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            // The backslash, doubled for C++, parts the two numbers of a DICOM value. The other
            // slices keep their proper spacing.
            patchDicomValue(p + "/slice-01.dcm", 0x0028, 0x0030, "0\\0");
        },
        "'{}/slice-01.dcm' gives a pixel spacing that is not two numbers above 0."},
    {"negative_pixel_spacing", "series",
        [](const ImportRun&, const std::string& p) {
            writeSeries(p);
            patchDicomValue(p + "/slice-01.dcm", 0x0028, 0x0030, "-1\\1");
        },
        "'{}/slice-01.dcm' gives a pixel spacing that is not two numbers above 0."},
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
            // The folder lies among the inputs, so the comparison of the input folder before and
            // after would also show a file written into it.
            fs::create_directory(run.in("out.dat"));
        },
        "The output '{dir}out.dat' is a folder: give the name of a .dat file.", false, {}, "out.dat"},
    {"a_read_only_output", "scan.nii",
        [](const ImportRun& run, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            writeFile(run.in("old.dat"), "old");
            // Read-only for the owner too. A converter that replaced the file by renaming a new
            // one over it would not be stopped by these permissions, so it has to look at them
            // itself.
            fs::permissions(run.in("old.dat"), fs::perms::owner_read);
        },
        "The output '{dir}old.dat' is read-only: it is left as it is.", false, {}, "old.dat"},
    {"a_read_only_side_file", "scan.nii",
        [](const ImportRun& run, const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            writeFile(run.in("old.ini"), "[DatFile]\n");
            // Here old.dat does not exist and could be written; the side file that belongs to it
            // is the obstacle, so both must be checked before either is written.
            fs::permissions(run.in("old.ini"), fs::perms::owner_read);
        },
        "The side file '{dir}old.ini' is read-only: it is left as it is.", false, {}, "old.dat"},
    {"an_output_that_is_its_own_side_file", "scan.nii",
        [](const ImportRun&, const std::string& p) { writeNiftiFile(p, tinyScan({2, 2, 2, 1})); },
        "The output '{dir}old.ini' would be its own side file: give the name of a .dat file.", false, {}, "old.ini"},
};

// Names the row in a failure; the struct holds functions that could not be printed in a useful
// way.
void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.name; }


class Refuses : public ImportRun, public ::testing::WithParamInterface<BadInput> { };

TEST_P(Refuses, WithItsMessageStatusOneAndNoOutput)
{
    const BadInput& bad = GetParam();
    const std::string input = in(bad.file);
    // An empty function would throw when called, so the row for a missing input passes by here.
    if (bad.make) {
        ASSERT_NO_THROW(bad.make(*this, input));
    }
    // Taken after make, so the list holds the fixture itself and any later difference is the
    // converter's doing.
    const auto before = inputs();
    // Rows that name an output put it into the input folder, where the comparison of inputs()
    // watches over it.
    std::vector<std::string> args{input, bad.output.empty() ? out("head.dat") : in(bad.output)};
    args.insert(args.end(), bad.options.begin(), bad.options.end());
    const Outcome result = run(args);
    EXPECT_EQ(result.status, 1);
    // The two marks do not overlap, as "{}" is no part of "{dir}", so the order of the
    // replacements does not matter.
    const std::string message =
        "+ Error converting file.\n+ " + replaced(replaced(bad.message, "{}", input), "{dir}", in(""));
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the text begins with the message.
    if (bad.prefixOnly)
        EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    else
        EXPECT_EQ(result.err, message + "\n");
    EXPECT_TRUE(outputs().empty());
    // Also covers the rows whose output lies here: a file that was to be replaced must still be
    // there with its old size.
    EXPECT_EQ(inputs(), before) << "a file beside the input was written or removed";
}

// The viewer reads scans with the same isolated reader: the same refusal, and the volume it
// held stays as it was.
TEST_P(Refuses, InTheViewerToo)
{
    const BadInput& bad = GetParam();
    // Leaving early counts as passed, so for these rows the viewer's test says nothing.
    if (!bad.options.empty() || !bad.output.empty())
        return;   // the converter's own arguments
    const std::string input = in(bad.file);
    if (bad.make) {
        ASSERT_NO_THROW(bad.make(*this, input));
    }
    Volume volume;
    // A mark in an otherwise fresh volume. If the reader touched the volume before it knew that
    // the scan was good, the 7 would be gone.
    volume.sizeX = 7;
    std::string error;
    EXPECT_FALSE(readScanVolumeFile(input, volume, &error));
    const std::string message = replaced(replaced(bad.message, "{}", input), "{dir}", in(""));
    if (bad.prefixOnly)
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    else
        EXPECT_EQ(error, message);
    EXPECT_EQ(volume.sizeX, 7);
    // A fresh volume holds one sample; more would mean that a refused scan had left data behind.
    EXPECT_EQ(volume.samples.size(), 1u);
}

// Both tests of the fixture run for each row, once through the converter and once through the
// viewer's reader.
INSTANTIATE_TEST_SUITE_P(EachBadInput, Refuses, ::testing::ValuesIn(badInputs),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });


// Broken geometry and spacing: converted with a note saying what was left out, in the
// converter and in the viewer alike.
struct NotedInput {
    // Unlike a bad input, such a scan is converted, and the note stands on the console among the
    // other lines. The text is compared as it is, without a mark for the path.
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> make;
    std::string note;
};

// Without an orientation the spacing is all the geometry that the file gives, so the note has to
// be about the spacing.
ScanFile unorientedScan(const std::array<double, 3>& spacing)
{
    ScanFile scan = tinyScan({2, 2, 2, 1});
    scan.oriented = false;
    scan.spacing = spacing;
    return scan;
}

float littleFloatBits(float value, std::string& bytes)
{
    char raw[4];
    // Copies the bytes as they lie in memory, which gives the low byte first on a little-endian
    // machine.
    std::memcpy(raw, &value, 4);
    bytes.append(raw, 4);
    return value;
}

std::string littleFloats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float v : values)
        littleFloatBits(v, bytes);
    return bytes;
}

// After each of these inputs the spacing must be 1 x 1 x 1 and the axes unknown. A row that leaves
// another spacing standing would not fit the test below.
const NotedInput notedInputs[] = {
    {"nrrd_with_two_parallel_axes", "parallel.nrrd",
        [](const std::string& p) {
            // The second direction is twice the first, so the two span a line and no volume.
            writeFile(p, "NRRD0004\ntype: uchar\ndimension: 3\nspace: left-posterior-superior\nsizes: 2 2 2\n"
                         "space directions: (1,0,0) (2,0,0) (0,0,1)\nencoding: raw\n\n" + std::string(8, '\1'));
        },
        "The space directions of the scan are zero or parallel: its orientation is left out."},
    {"nifti_with_a_rank_2_sform", "flat.nii",
        [](const std::string& p) {
            writeNiftiFile(p, tinyScan({2, 2, 2, 1}));
            // Twelve floats, four to a row. The first two columns are both (1, 1, 0), so the
            // file's first and second axes run the same way.
            patchBytes(p, 280, littleFloats({1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0}));   // srow_x, srow_y, srow_z
        },
        "The scan's orientation matrix has zero or parallel axes: its orientation is left out."},
    {"spacing_of_1e30", "far.nii", [](const std::string& p) { writeNiftiFile(p, unorientedScan({1e30, 1, 1})); },
        "The spacing 1e+30 x 1 x 1 is out of all proportion: 1 x 1 x 1 is used."},
    {"spacing_of_1e_minus_30", "near.nrrd",
        [](const std::string& p) {
            writeFile(p, "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 2 2 2\nspacings: 1 1e-30 1\nencoding: raw\n\n" +
                    std::string(8, '\1'));
        },
        "The spacing 1 x 1e-30 x 1 is out of all proportion: 1 x 1 x 1 is used."},
    {"spacing_of_0", "zero.nii", [](const std::string& p) { writeNiftiFile(p, unorientedScan({1, 0, 1})); },
        "The spacing along the file's second axis (0) is not a positive number: 1 is used."},
    {"spacing_of_nan", "nan.nii",
        [](const std::string& p) { writeNiftiFile(p, unorientedScan({1, 1, std::nan("")})); },
        "The spacing along the file's third axis (nan) is not a positive number: 1 is used."},
};

void PrintTo(const NotedInput& noted, std::ostream* os) { *os << noted.name; }

class Notes : public ImportRun, public ::testing::WithParamInterface<NotedInput> { };

// Checks the note in both programs, and in the converter's files that nothing of the broken
// geometry got through.
TEST_P(Notes, ConvertWithTheirNoteInTheConverterAndTheViewer)
{
    const NotedInput& noted = GetParam();
    ASSERT_NO_THROW(noted.make(in(noted.file)));
    const Outcome result = run({in(noted.file), out("head.dat")});
    EXPECT_EQ(result.status, 0) << result.err;
    // The line ends on both sides make sure that the note is a whole line and not part of a longer
    // one.
    EXPECT_NE(result.out.find("\n- " + noted.note + "\n"), std::string::npos) << result.out;
    const VoxelSpacing spacing = readVoxelSpacing(out("head.dat"));
    EXPECT_EQ(std::vector<float>({spacing.x, spacing.y, spacing.z}), std::vector<float>({1, 1, 1}));
    // The side file must say that the axes are unknown, so that a later reader does not take the
    // file's order for a patient's axes.
    EXPECT_FALSE(readScanFacts(out("head.dat")).axesKnown);
    Volume volume;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(readScanVolumeFile(in(noted.file), volume));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("\n- " + noted.note + "\n"), std::string::npos) << console;
}

INSTANTIATE_TEST_SUITE_P(EachBrokenGeometry, Notes, ::testing::ValuesIn(notedInputs),
    [](const ::testing::TestParamInfo<NotedInput>& info) { return std::string(info.param.name); });

TEST_F(ImportRun, WithoutArgumentsShowsTheUsage)
{
    // No arguments at all: the error and the usage go to standard error, and the status is that of
    // any other refusal. Just the beginning is compared, so the list of options may grow.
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
    // The folder "missing" is not made beforehand. The empty list at the end shows that the
    // converter did not make it either.
    const Outcome result = run({in("scan.nii"), (dir / "out" / "missing" / "head.dat").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Cannot create a file beside"), std::string::npos) << result.err;
    EXPECT_TRUE(outputs().empty());
}


// A test hook in the reader's child (KESTRANE_TEST_READER_HOOK), set for one scope.
class ReaderHook {
public:
    // The environment is inherited, so the hook reaches the converter started through the shell as
    // well as the reader that this process starts itself. It replaces a hook that is already set.
    explicit ReaderHook(const std::string& hook) { setenv("KESTRANE_TEST_READER_HOOK", hook.c_str(), 1); }
    // Runs on each way out of the scope, a failed ASSERT included, so that a hook cannot reach
    // into a later test.
    ~ReaderHook() { unsetenv("KESTRANE_TEST_READER_HOOK"); }
};

// A library's message on standard error (a JPEG decoder's warning, say) becomes a note, and the
// scan converts alike with standard error to a file, to a pipe or closed.
TEST_F(ImportRun, LibraryMessagesAreNotesWhereverStandardErrorGoes)
{
    writeNiftiFile(in("scan.nii"), tinyScan({2, 2, 2, 1}));
    ReaderHook hook("stderr:Premature end of JPEG file");
    const std::string command = "'" KESTRANE_IMPORT_EXECUTABLE "' '" + in("scan.nii") + "' '" + out("head.dat") + "'";
    // The logs go to the folder above "out", so that outputs() still sees just the converter's two
    // files.
    const std::string stdoutLog = out("../stdout"), stderrLog = out("../stderr"), statusLog = out("../status");
    // A file, a pipe and a closed descriptor. The redirection stands outside the parentheses and
    // so applies to standard error of the whole group, while standard output already goes to its
    // log.
    for (const std::string& redirect : std::vector<std::string>{" 2>'" + stderrLog + "'", " 2>&1 | cat >/dev/null", " 2>&-"}) {
        SCOPED_TRACE(redirect);
        // The status is written to a file from inside the group, because after a pipe the shell
        // would report the status of cat instead of the converter's.
        std::system(("(" + command + " >'" + stdoutLog + "'; echo $? >'" + statusLog + "')" + redirect).c_str());
        EXPECT_EQ(readFile(statusLog), "0\n");
        EXPECT_NE(readFile(stdoutLog).find("\n- The format library says: Premature end of JPEG file\n"), std::string::npos)
            << readFile(stdoutLog);
        EXPECT_EQ(outputs(), (std::vector<std::string>{"head.dat", "head.ini"}));
    }
}

// The reader's child may open the scan's files and nothing else: the hook's try is refused by
// the kernel, in the converter and in the viewer.
TEST_F(ImportRun, TheReaderCannotOpenAFileItWasNotGiven)
{
    writeNiftiFile(in("scan.nii"), tinyScan({2, 2, 2, 1}));
    writeFile(out("secret.txt"), "secret");
    // One file that must be refused and one that must open. The second shows that the hook really
    // tries, without which a refusal would prove nothing. The secret lies in the output folder, so
    // even that is closed to the reader.
    for (const std::string& file : {out("secret.txt"), in("scan.nii")}) {
        SCOPED_TRACE(file);
        // Made anew in each round and dropped at its end, so each file is tried on its own.
        ReaderHook hook("open:" + file);
        const std::string expected = file == in("scan.nii")
            ? "- Test hook: '" + file + "' was opened.\n"
            : "- Test hook: '" + file + "' could not be opened (Permission denied).\n";
        const Outcome result = run({in("scan.nii"), out("head.dat")});
        // The refused attempt is reported as a line of the console and does not spoil the
        // conversion.
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
        Volume volume;
        testing::internal::CaptureStdout();
        // The viewer's reader starts from this test process, so the limit must hold there too
        // without the converter around it.
        EXPECT_TRUE(readScanVolumeFile(in("scan.nii"), volume));
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find(expected), std::string::npos) << console;
    }
}
}   // namespace

namespace {

// The viewer's scan reader against the converter's files: the generated head, as NIfTI and
// NRRD, gives the very volume that kestrane-import writes.
TEST_F(ImportRun, TheViewerReadsAScanAsTheConverterWritesIt)
{
    // Three different sizes, so axes that were exchanged in one program and not in the other would
    // show.
    const ScanFile head = makeHeadScan(40, 48, 24, {1.2, 1.2, 2.5});
    writeNiftiFile(in("head.nii.gz"), head);
    writeNrrdFile(in("head.nrrd"), head, true);
    for (const char* name : {"head.nii.gz", "head.nrrd"}) {
        SCOPED_TRACE(name);
        // Both rounds write the same head.dat, so this must succeed before the file is read, or
        // the second round would compare with the first one's volume.
        ASSERT_EQ(run({in(name), out("head.dat")}).status, 0);
        Volume written, shown;
        ASSERT_TRUE(readVolumeFile(out("head.dat"), written));
        ASSERT_TRUE(readScanVolumeFile(in(name), shown));
        EXPECT_EQ(std::vector<int>({shown.sizeX, shown.sizeY, shown.sizeZ}),
            std::vector<int>({written.sizeX, written.sizeY, written.sizeZ}));
        EXPECT_EQ(std::vector<float>({shown.spacingX, shown.spacingY, shown.spacingZ}),
            std::vector<float>({written.spacingX, written.spacingY, written.spacingZ}));
        // Equality of the whole vectors, length and every sample, without a tolerance: both ways
        // have to choose the same window and round alike.
        EXPECT_TRUE(shown.samples == written.samples);
    }
}

}   // namespace
