/*
 * Writes small .dat files, reads them with readVolumeFile and checks the resulting volume, the
 * printed lines and the returned reason. Good input is followed from raw 12-bit samples to 16-bit
 * texels, with spacing taken from the side file and a brick grid made in the same pass. Bad input
 * must leave the caller's volume as it was, which the tests show by filling it first and comparing
 * afterwards. Output is captured around the reads, since the exact text is part of what is tested.
 */
#include "tools/volume_shapes.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include "tests/support/ordinary_user.h"
#include "tests/support/temp_folder.h"
#include "volume/volume_bricks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so every test writes into a TempFolder of
// its own.
class VolumeFileTest : public ::testing::Test {
protected:
    // The sample count need not match the sizes. Tests pass fewer or more samples to get files
    // that are cut short or have trailing bytes, and sizes of 0 to get bad headers.
    std::string write(const std::string& name, int sx, int sy, int sz, const std::vector<uint16_t>& samples)
    {
        std::string path = (dir / name).string();
        EXPECT_TRUE(writeDatFile(path, sx, sy, sz, samples));
        return path;
    }
    std::string fifoAt(const std::string& name)
    {
        std::string path = (dir / name).string();
        EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
        return path;
    }
    // Writes the bytes exactly as given, for headers that are incomplete or built by hand.
    std::string writeBytes(const std::string& name, const std::string& bytes)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    TempFolder dir{"kestrane_volume_file"};
};

// Hides the progress lines only; warnings on the error stream still show. A failed read marks the
// test as failed but does not stop it, and the volume is returned as the read left it.
Volume readQuietly(const std::string& path)
{
    Volume volume;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(readVolumeFile(path, volume));
    ::testing::internal::GetCapturedStdout();
    return volume;
}

// A recognisable volume to see whether a failed read changed anything.
Volume knownVolume(const std::string& path)
{
    std::vector<uint16_t> samples(2 * 3 * 4);
    // The 24 values run from 0 to 2300 in steps of 100. They stay below 4095, so none saturates
    // and each sample remains distinct.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t(100 * i);
    EXPECT_TRUE(writeDatFile(path, 2, 3, 4, samples));
    return readQuietly(path);
}

}   // namespace

TEST_F(VolumeFileTest, NormalisesTwelveBitsWithSaturation)
{
    // 4095 is the largest 12-bit value and maps to 1. The values 4096, 0x8000 and 65535 lie past
    // it and must saturate, and 0x8000 would turn negative if samples were read as signed.
    const std::vector<uint16_t> raw = {0, 4095, 2048, 4096, 65535, 1, 4094, 0x8000};
    Volume volume = readQuietly(write("map.dat", 2, 2, 2, raw));
    ASSERT_EQ(volume.voxelCount(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // The division is done in double and narrowed to float once, because the comparison below
        // is exact. For 2048 it gives 0.50012213.
        double quotient = raw[i] / 4095.0;
        const float density = static_cast<float>(quotient > 1.0 ? 1.0 : quotient);
        EXPECT_EQ(volume.samples[i], unorm16(density)) << raw[i];   // the texel the card gets
        EXPECT_EQ(densityOfTexel(volume.samples[i]), density) << raw[i];
    }
    EXPECT_EQ(volume.samples[0], 0);
    EXPECT_EQ(volume.samples[1], 65535);
    EXPECT_FLOAT_EQ(densityOfTexel(volume.samples[2]), 0.50012213f);
    EXPECT_EQ(volume.samples[3], 65535);
    EXPECT_EQ(volume.samples[4], 65535);
}

TEST_F(VolumeFileTest, PrintsTheLoadLinesAndOneReportPerSlice)
{
    std::string path = write("small.dat", 2, 2, 3, std::vector<uint16_t>(12, 7));
    Volume volume;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(readVolumeFile(path, volume));
    // With three slices the percentage is 100 * z / 2, hence 0, 50 and 100. The carriage return
    // lets each report overwrite the one before it on a terminal.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
        "- Loading file '" + path +
            "' ... \n- File loaded.\n"
            "\r- Preparing data (0%) ...\r- Preparing data (50%) ...\r- Preparing data (100%) ..."
            "\n- Data prepared.\n");
    EXPECT_EQ(volume.sizeX, 2);
    EXPECT_EQ(volume.sizeY, 2);
    EXPECT_EQ(volume.sizeZ, 3);
}

TEST_F(VolumeFileTest, LargeFileIsNormalisedWholeAndReportsEverySliceInOrder)
{
    // Large enough to be converted on several threads.
    const int sx = 128, sy = 96, sz = 70;
    std::vector<uint16_t> raw(size_t(sx) * sy * sz);
    // The multiplication scatters neighbouring indices over the 16-bit range, so saturated values
    // occur as well: index 1 already gives 5062, past 4095.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint16_t((i * 2654435761u) >> 19);
    std::string path = write("large.dat", sx, sy, sz, raw);
    Volume volume;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(readVolumeFile(path, volume));
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::string expected = "- Loading file '" + path + "' ... \n- File loaded.\n";
    // The reports must come in slice order even when the slices are converted on several threads.
    for (int z = 0; z < sz; ++z)
        expected += "\r- Preparing data (" + std::to_string(100 * z / (sz - 1)) + "%) ...";
    EXPECT_EQ(printed, expected + "\n- Data prepared.\n");
    // Mismatches are counted and checked once, because a broken conversion would otherwise print
    // up to 860160 separate failures.
    size_t mismatches = 0;
    for (size_t i = 0; i < raw.size(); ++i)
        mismatches += densityOfTexel(volume.samples[i]) != static_cast<float>(std::min(1.0, raw[i] / 4095.0));
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(VolumeFileTest, VoxelOrderIsXFastestThenYThenZ)
{
    std::vector<uint16_t> raw(3 * 4 * 5);
    // Each sample holds its own index, so a density tells which position in the file it came from.
    // The largest is 59, far below saturation.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint16_t(i);
    Volume volume = readQuietly(write("order.dat", 3, 4, 5, raw));
    // The last voxel: 2 + 3 * (3 + 4 * 4) = 59, the final one of 60 samples. The steps checked
    // next are 1 along x, 3 along y and 12 along z.
    EXPECT_EQ(volume.density(2, 3, 4), static_cast<float>((2 + 3 * (3 + 4 * 4)) / 4095.0));
    EXPECT_EQ(volume.density(1, 0, 0), static_cast<float>(1 / 4095.0));
    EXPECT_EQ(volume.density(0, 1, 0), static_cast<float>(3 / 4095.0));
    EXPECT_EQ(volume.density(0, 0, 1), static_cast<float>(12 / 4095.0));
    EXPECT_EQ(volume.texelAt(0, 0, 0), volume.samples.data());
}

TEST_F(VolumeFileTest, TrailingBytesAreIgnoredAndMissingSamplesAreZero)
{
    std::vector<uint16_t> raw = makeVolumeShape(VolumeShape::Ramp, 4, 3, 2);
    Volume exact = readQuietly(write("exact.dat", 4, 3, 2, raw));

    std::vector<uint16_t> longer = raw;
    longer.insert(longer.end(), 5, 4095);   // 10 extra bytes
    Volume trailing = readQuietly(write("long.dat", 4, 3, 2, longer));
    EXPECT_EQ(trailing.samples, exact.samples);

    // Drops the last 4 of 24 samples, so indices 20 to 23 must read as 0 while those before them
    // keep their values.
    std::vector<uint16_t> shorter(raw.begin(), raw.end() - 4);
    Volume truncated = readQuietly(write("short.dat", 4, 3, 2, shorter));
    ASSERT_EQ(truncated.voxelCount(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        EXPECT_EQ(truncated.samples[i], i < raw.size() - 4 ? exact.samples[i] : 0) << i;

    // An odd byte at the end is half a sample: dropped, the sample stays 0.
    std::ifstream in(write("odd.dat", 4, 3, 2, shorter), std::ios::binary);
    // The file holds a 6-byte header and 20 samples, 46 bytes. One more byte of 0xff would show in
    // sample 20 if half samples were used.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Volume odd = readQuietly(writeBytes("odd2.dat", bytes + '\xff'));
    EXPECT_EQ(odd.samples, truncated.samples);
}

TEST_F(VolumeFileTest, SmallerVolumeAfterLargerOneHasExactlyItsSamples)
{
    // The same Volume object goes from 131072 voxels to 64, so leftover samples or a buffer that
    // was not shrunk would show in the comparison below.
    Volume volume =
        readQuietly(write("large.dat", 64, 64, 32, makeVolumeShape(VolumeShape::Ball, 64, 64, 32)));
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(readVolumeFile(write("small.dat", 8, 4, 2, std::vector<uint16_t>(64, 4095)), volume));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(volume.voxelCount(), 64u);
    EXPECT_EQ(volume.samples, SampleTexels(64, 65535));
    EXPECT_EQ(volume.sizeX, 8);
    EXPECT_EQ(volume.sizeY, 4);
    EXPECT_EQ(volume.sizeZ, 2);
}

// The side of the smallest cube whose samples need (readBytesPerVoxel each while reading) twice the
// memory available now.
static int cubeBeyondMemory()
{
    // The bytes wanted divided by the bytes per voxel give a voxel count, and its cube root
    // rounded up gives the side. The clamp keeps the side between the smallest size the reader
    // accepts and the largest that 16 bits of header can hold.
    const double voxels = 2.0 * double(availableMemoryBytes()) / double(readBytesPerVoxel);
    return std::clamp(int(std::ceil(std::cbrt(voxels))), 2, 65535);
}

// Each factor is widened before multiplying, since a cubed int overflows from a side of 1291 on.
static size_t bytesOfCube(int side) { return size_t(side) * size_t(side) * size_t(side) * readBytesPerVoxel; }

static std::string cubeHeader(int side)
{
    // The header is three 16-bit sizes, low byte first. A side of 1600, or 0x640, becomes the
    // bytes 0x40 and 0x06, repeated for the three axes.
    const char low = char(side & 0xff), high = char(side >> 8);
    return {low, high, low, high, low, high};
}

TEST_F(VolumeFileTest, BadInputReportsWhyAndLeavesTheVolumeAsItWas)
{
    fs::create_directories(dir / "folder.dat");
    // Taken once, because the available memory changes between calls and the header and the
    // expected message must speak of the same cube. Asking for twice the available memory leaves
    // room for such changes until the read.
    const int beyondMemory = cubeBeyondMemory();
    // The five-byte header is built with an explicit length, since it contains zero bytes at which
    // a plain literal would end. The /dev/zero row would never reach an end if the reader went by
    // reading alone.
    const struct {
        const char* name;
        std::string path;
        std::string reason;   // part of the printed and returned reason
    } cases[] = {
        {"missing", (dir / "nothing_here.dat").string(), "No such file"},
        {"directory", (dir / "folder.dat").string(), "is not a regular file (a directory)"},
        {"empty", writeBytes("empty.dat", ""), "shorter than its 6-byte header"},
        {"five bytes", writeBytes("five.dat", std::string("\x02\x00\x02\x00\x02", 5)), "header"},
        {"zero x", write("zx.dat", 0, 2, 2, {}), "0 x 2 x 2"},
        {"zero y", write("zy.dat", 2, 0, 2, {}), "2 x 0 x 2"},
        {"zero z", write("zz.dat", 2, 2, 0, {}), "2 x 2 x 0"},
        {"single x", write("sx.dat", 1, 4, 4, std::vector<uint16_t>(16, 1)), "at least 2 samples"},
        {"single y", write("sy.dat", 4, 1, 4, std::vector<uint16_t>(16, 1)), "at least 2 samples"},
        {"single z", write("sz.dat", 4, 4, 1, std::vector<uint16_t>(16, 1)), "at least 2 samples"},
        {"too large", write("huge.dat", 65535, 65535, 65535, {1, 2, 3}), "memory"},
        // Twice the memory available now claimed by 6 bytes (1600 cubed on a 24 GB machine).
        {"huge header", writeBytes("cube.dat", cubeHeader(beyondMemory)),
            "The volume needs " + std::to_string(bytesOfCube(beyondMemory) >> 20) +
                " MB, more than the memory available now."},
        {"fifo", fifoAt("fifo.dat"), "'" + (dir / "fifo.dat").string() + "' is not a regular file (a FIFO)"},
        {"device", "/dev/zero", "'/dev/zero' is not a regular file (a device)"},
    };
    const std::string goodPath = (dir / "good.dat").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that damage done by one case cannot hide or cause a failure
        // in the next.
        Volume volume = knownVolume(goodPath);
        const Volume before = volume;
        std::string error;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(readVolumeFile(c.path, volume, &error));
        std::string err = ::testing::internal::GetCapturedStderr();
        std::string out = ::testing::internal::GetCapturedStdout();
        // The opening line is printed before anything is checked, and the line saying the file is
        // loaded must not follow it.
        EXPECT_EQ(out, "- Loading file '" + c.path + "' ... \n");
        // The printed reason and the returned one are the same text, so a caller can show either.
        EXPECT_EQ(err, "+ Error loading file.\n+ " + error + "\n\n");
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(volume.sizeX, before.sizeX);
        EXPECT_EQ(volume.sizeY, before.sizeY);
        EXPECT_EQ(volume.sizeZ, before.sizeZ);
        EXPECT_EQ(volume.samples, before.samples);
    }
}

// Root reads any file, so the read runs as an ordinary user.
TEST_F(VolumeFileTest, UnreadableFileIsAnError)
{
    const passwd* user = ordinary_user::account();
    // An account with user id 0 would read the file despite its mode, so the test could prove
    // nothing.
    if (user == nullptr || user->pw_uid == 0)
        GTEST_SKIP() << "no ordinary user to run as";
    std::string path = write("locked.dat", 2, 2, 2, std::vector<uint16_t>(8, 1));
    // Search permission on the folder lets the other user get as far as the file. The refusal then
    // comes from the file's own mode and not from the path to it.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(path, fs::perms::none);
    // The outcome travels back as an int. These values start at 0 and so stay apart from -1, which
    // stands for privileges that could not be dropped.
    enum { RefusedForPermission, Read, RefusedOtherwise };
    const int outcome = ordinary_user::run([&] {
        Volume volume;
        std::string error;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool read = readVolumeFile(path, volume, &error);
        ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        if (read)
            return int(Read);
        // A default Volume has one voxel, so a count of 1 shows that the refused read left it
        // alone.
        const bool why = error.find("Permission denied") != std::string::npos && volume.voxelCount() == 1u;
        return int(why ? RefusedForPermission : RefusedOtherwise);
    });
    if (outcome == -1)
        GTEST_SKIP() << "could not drop privileges to " << user->pw_name;
    EXPECT_EQ(outcome, RefusedForPermission);
}

TEST_F(VolumeFileTest, SpacingComesFromTheSideFile)
{
    std::string path = write("head.dat", 2, 2, 2, std::vector<uint16_t>(8, 1));
    Volume plain = readQuietly(path);
    EXPECT_EQ(plain.spacingX, 1.0f);
    EXPECT_EQ(plain.spacingY, 1.0f);
    EXPECT_EQ(plain.spacingZ, 1.0f);

    // Blanks around the equals sign are accepted, and the unusable Z falls back to 1 without
    // affecting X and Y.
    std::ofstream(dir / "head.ini") << "[DatFile]\noldDat Spacing X=0.5\noldDat Spacing Y = 2\n"
                                       "oldDat Spacing Z=abc\n";
    // A relative path finds the side file next to the data file too.
    fs::path old = fs::current_path();
    // The working directory belongs to the whole process, so it is put back right after the read,
    // before the checks.
    fs::current_path(dir.path());
    Volume spaced = readQuietly("head.dat");
    fs::current_path(old);
    EXPECT_EQ(spaced.spacingX, 0.5f);
    EXPECT_EQ(spaced.spacingY, 2.0f);
    EXPECT_EQ(spaced.spacingZ, 1.0f);
}

// A side file that is no regular file is not there: the volume loads with unit spacing, and a
// FIFO without a writer does not hold the load up.
TEST_F(VolumeFileTest, SideFileThatIsNoRegularFileIsIgnored)
{
    // The side file's name is the data file's with .ini as extension, so piped.dat looks for
    // piped.ini, which is the FIFO made next.
    const std::string fifoData = write("piped.dat", 2, 2, 2, std::vector<uint16_t>(8, 1));
    fifoAt("piped.ini");
    const std::string folderData = write("foldered.dat", 2, 2, 2, std::vector<uint16_t>(8, 1));
    fs::create_directory(dir / "foldered.ini");
    for (const std::string& path : {fifoData, folderData}) {
        SCOPED_TRACE(path);
        const Volume volume = readQuietly(path);
        EXPECT_EQ(volume.voxelCount(), 8u);
        EXPECT_EQ(volume.spacingX, 1.0f);
        EXPECT_EQ(volume.spacingZ, 1.0f);
    }
}

// A file cut short loads with zeros, as always, and says so in one line naming the count.
TEST_F(VolumeFileTest, ShortFileWarnsHowManySamplesAreMissing)
{
    std::vector<uint16_t> raw = makeVolumeShape(VolumeShape::Ramp, 4, 3, 2);
    const std::string full = write("full.dat", 4, 3, 2, raw);
    // 4 x 3 x 2 makes 24 samples and 20 are written, which gives the count of 4 in the warning.
    const std::string cut = write("cut.dat", 4, 3, 2, std::vector<uint16_t>(raw.begin(), raw.end() - 4));
    // A header with no samples at all is still a volume: it loads as 24 zeros with a warning,
    // whereas an empty file is an error.
    const std::string empty = write("empty.dat", 4, 3, 2, {});
    const std::pair<std::string, std::string> cases[] = {
        {full, ""},
        {cut,
            "+ Warning: the file '" + cut +
                "' is cut short: 4 of its 24 samples are missing and read as 0.\n"},
        {empty,
            "+ Warning: the file '" + empty +
                "' is cut short: 24 of its 24 samples are missing and read as 0.\n"},
    };
    for (const auto& [path, warning] : cases) {
        Volume volume;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(readVolumeFile(path, volume));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), warning);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(volume.voxelCount(), 24u);
    }
}

// The size check sees the header's sizes before any sample is read; its refusal is the reason.
TEST_F(VolumeFileTest, SizeCheckRefusesBeforeReading)
{
    // The header claims 16400 samples and none follow. A reader that went on to the samples would
    // warn about them, which the exact error text below rules out.
    const std::string path = write("wide.dat", 4100, 2, 2, {});
    Volume volume = knownVolume((dir / "good.dat").string());
    const Volume before = volume;
    std::vector<std::string> asked;
    // An empty string accepts the sizes, and other text refuses them and becomes the reason. The
    // sizes are recorded to show that the check was asked once, with x, y and z in order.
    auto check = [&](int x, int y, int z) {
        asked.push_back(std::to_string(x) + " x " + std::to_string(y) + " x " + std::to_string(z));
        return x > 2048 ? std::string("too wide for the driver.") : std::string();
    };
    std::string error;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readVolumeFile(path, volume, &error, check));
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(asked, std::vector<std::string>{"4100 x 2 x 2"});
    EXPECT_EQ(error, "too wide for the driver.");
    EXPECT_EQ(err, "+ Error loading file.\n+ too wide for the driver.\n\n")
        << "no warning of missing samples";
    EXPECT_EQ(volume.samples, before.samples);
    EXPECT_EQ(volume.sizeX, before.sizeX);
}

// The memory check counts what is available now, which is never more than the machine has.
TEST(VolumeMemory, CheckIsAgainstTheMemoryAvailableNow)
{
    const size_t available = availableMemoryBytes();
    ASSERT_GT(available, 0u);
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    EXPECT_LE(available, size_t(pages) * size_t(pageSize));
    // Memory in use moves between two calls, so the checks keep well away from the limit: half of
    // the amount must fit, and 1 GB more than it must not.
    EXPECT_TRUE(fitsInMemory(available / 2));
    EXPECT_FALSE(fitsInMemory(available + (size_t(1) << 30)));
    // A megabyte is 2 to the power of 20 bytes here, and the returned text has no full stop.
    EXPECT_EQ(memoryRefusal(size_t(3) << 20), "3 MB, more than the memory available now");
}

// What the read makes for the load in its pass over the samples: the brick grid exactly as a pass
// of its own over the samples gives it.
TEST_F(VolumeFileTest, TheReadsBrickGridIsThatOfItsSamples)
{
    struct Case {
        const char* name;
        int sx, sy, sz;
    } cases[] = {
        {"smallest", 2, 2, 2},
        {"one brick and a voxel", 9, 8, 7},
        {"thin and deep", 17, 3, 33},
        {"odd sizes", 37, 23, 11},
        {"several threads", 130, 70, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> samples(size_t(c.sx) * c.sy * c.sz);
        // Restarting from the same state gives each case the same values on every run. The
        // unsigned arithmetic wraps by definition.
        uint32_t state = 7;
        const size_t slice = size_t(c.sx) * c.sy;
        for (size_t i = 0; i < samples.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // Specks with values past the 12 bits, and an almost empty far half.
            const uint32_t r = state >> 16;
            const bool farHalf = int(i / slice) >= c.sz / 2;
            // About one voxel in 16 is set in the near half and one in 3000 in the far half. The
            // remainder of 4400 goes up to 4399, so some values can pass 4095 and saturate.
            samples[i] = uint16_t(r % (farHalf ? 3000 : 16) == 0 ? r % 4400 : 0);
        }
        Volume volume;
        SamplePassOutputs made;
        ::testing::internal::CaptureStdout();
        // The null error pointer and the empty size check are accepted, so a caller can ask for
        // the brick grid alone.
        ASSERT_TRUE(readVolumeFile(
            write("grid.dat", c.sx, c.sy, c.sz, samples), volume, nullptr, VolumeSizeCheck(), &made));
        ::testing::internal::GetCapturedStdout();
        // The reference grid is computed from the finished volume, after saturation. Equal levels
        // therefore mean that the read used the normalised samples and not the raw ones.
        BrickGrid expected;
        computeBrickGrid(volume, expected);
        EXPECT_EQ(made.brickGrid.countX, expected.countX);
        EXPECT_EQ(made.brickGrid.countY, expected.countY);
        EXPECT_EQ(made.brickGrid.countZ, expected.countZ);
        EXPECT_EQ(made.brickGrid.levels, expected.levels);
    }
}
