// The isolated reader hands a series in time back to the viewer: every volume, each with its
// own samples through the first one's window; a child that announces more volumes than it
// sends, fewer, or more than any scan holds is refused, and the volume as it was stays.
#include "import/scan_volume.h"
#include "tests/support/moving_marker.h"
#include "tests/support/temp_folder.h"
#include "volume/volume_series.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The viewer's choice, with its series kept, for one scope.
struct KeptVolumes {
    KeptVolumes() { viewerScanChoice.keepVolumes = true; }
    ~KeptVolumes() { viewerScanChoice = ScanChoice(); }
};

bool readQuietly(const std::string& path, Volume& volume, std::string& error)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool read = readScanVolumeFile(path, volume, &error);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return read;
}

// The marker's voxels of each volume: the same count, at other places.
size_t brightVoxels(const SampleTexels& samples)
{
    size_t count = 0;
    for (uint16_t texel : samples)
        count += texel == 65535 ? 1 : 0;
    return count;
}

}   // namespace

TEST(ScanSeries, EveryVolumeComesBackThroughTheFirstOnesWindow)
{
    const TempFolder temp("kestrane-series");
    const std::string path = temp.path().string() + "/moving.nrrd";
    moving_marker::writeNrrd(path, 3);
    const KeptVolumes kept;
    Volume volume;
    std::string error;
    ASSERT_TRUE(readQuietly(path, volume, error)) << error;
    ASSERT_EQ(seriesVolumeCount(volume), 3);
    const size_t marker = size_t(4 * 8 * 8);
    std::vector<SampleTexels> seen;
    for (int k = 0; k < 3; ++k) {
        showSeriesVolume(volume, k);
        EXPECT_EQ(brightVoxels(volume.samples), marker) << "volume " << k + 1;
        EXPECT_EQ(volume.values.samples.size(), volume.samples.size());
        for (const SampleTexels& earlier : seen)
            EXPECT_NE(volume.samples, earlier);
        seen.push_back(volume.samples);
    }
}

TEST(ScanSeries, AChildThatLiesAboutItsSeriesIsRefused)
{
    const TempFolder temp("kestrane-series-lies");
    const std::string path = temp.path().string() + "/moving.nrrd";
    moving_marker::writeNrrd(path, 3);
    const KeptVolumes kept;
    struct Lie {
        const char* hook;
        const char* reason;
    };
    for (const Lie lie : {Lie{"series:5", "ended without its samples"}, Lie{"series:2", "than its volumes hold"},
             Lie{"series:1073741824", "a series that no scan holds"}, Lie{"series:1", "a series that no scan holds"}}) {
        SCOPED_TRACE(lie.hook);
        setenv("KESTRANE_TEST_READER_HOOK", lie.hook, 1);
        Volume volume;
        volume.samples = {7};
        std::string error;
        EXPECT_FALSE(readQuietly(path, volume, error));
        unsetenv("KESTRANE_TEST_READER_HOOK");
        EXPECT_NE(error.find(lie.reason), std::string::npos) << error;
        EXPECT_EQ(volume.samples, SampleTexels(1, 7));
        EXPECT_FALSE(volume.series);
    }
}
