// The volumes of a series in time without GL: which of them a read takes (the first always,
// the chosen one, or all when kept and they fit the memory available now) and the exchange of
// samples and values that shows another one, wrapping at either end.
#include "import/time_volumes.h"
#include "volume/volume_series.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(VolumeSeries, AReadTakesTheFirstTheChosenOrAll)
{
    struct Case {
        int64_t count;
        int64_t volume;
        bool keep;
        uint64_t voxels;
        // Indices count from 0 while the chosen volume counts from 1: volume 3 of 3 without
        // keeping reads {0, 2}.
        std::vector<int64_t> indices;
        std::vector<std::string> notes;
    };
    const uint64_t huge = uint64_t(1) << 50;   // past any machine's memory
    const std::vector<Case> cases = {
        {1, 1, true, 8, {0}, {}},
        {3, 1, false, 8, {0}, {"The scan holds 3 volumes: the first one is converted."}},
        {3, 3, false, 8, {0, 2}, {"The scan holds 3 volumes: volume 3 is converted."}},
        {3, 2, true, 8, {0, 1, 2}, {"The scan holds 3 volumes, all kept: volume 2 is shown."}},
        {3, 1, true, huge, {0}, {"All 3 volumes need", "The scan holds 3 volumes: the first one is converted."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " volumes, volume " + std::to_string(c.volume));
        ScanChoice choice;
        choice.volume = c.volume;
        choice.keepVolumes = c.keep;
        const VolumesToRead read = volumesToRead("scan.nii", c.count, 2 * c.voxels, c.voxels, choice);
        EXPECT_EQ(read.indices, c.indices);
        // A scan of a single volume reads everything it has, yet does not count as all: that is
        // kept for a series.
        EXPECT_EQ(read.all, c.indices.size() == size_t(c.count) && c.count > 1);
        // Asserted, not expected, since the loop below indexes read.notes by the expected count.
        ASSERT_EQ(read.notes.size(), c.notes.size());
        // rfind from position 0 matches at the start only, so a case can give just the opening of
        // a note, as for the one on memory.
        for (size_t k = 0; k < c.notes.size(); ++k)
            EXPECT_EQ(read.notes[k].rfind(c.notes[k], 0), 0u) << read.notes[k];
    }
}

TEST(VolumeSeries, AVolumeTheFileDoesNotHoldIsRefusedByNumber)
{
    ScanChoice choice;
    // The numbers just outside the valid 1 to 3 on either side.
    for (const int64_t volume : {int64_t(0), int64_t(4)}) {
        choice.volume = volume;
        try {
            volumesToRead("scan.nii", 3, 16, 8, choice);
            // Reached only when nothing was thrown; the failure is recorded without ending the
            // test, so the other number is still tried.
            ADD_FAILURE() << "volume " << volume << " was taken";
        } catch (const ImportError& refusal) {
            EXPECT_EQ(std::string(refusal.what()),
                "'scan.nii' holds 3 volumes: there is no volume " + std::to_string(volume) + " (1 to 3).");
        }
    }
    choice.volume = 2;
    EXPECT_THROW(checkChosenVolume("one.dat", 1, choice), ImportError);
}

TEST(VolumeSeries, ShowingAnotherVolumeExchangesItsSamplesAndValues)
{
    Volume volume;
    volume.samples = {10, 11};
    volume.values.samples = {100, 101};
    volume.values.offset = 1.0;
    auto series = std::make_shared<VolumeSeries>();
    // Slot 0 stays empty because the first volume's samples are in the Volume itself: the slot of
    // the shown volume holds none.
    series->volumes.resize(3);
    for (uint16_t k = 1; k < 3; ++k) {
        // Volume k holds 10 (k + 1) and the next number, its values 100 (k + 1) and the next, and
        // its offset k + 1: k = 2 gives {30, 31}, {300, 301} and 3.0.
        series->volumes[k].samples = {uint16_t(10 * (k + 1)), uint16_t(10 * (k + 1) + 1)};
        series->volumes[k].values.samples = {uint16_t(100 * (k + 1)), uint16_t(100 * (k + 1) + 1)};
        series->volumes[k].values.offset = double(k + 1);
    }
    volume.series = series;
    EXPECT_EQ(seriesPositionText(volume), "volume 1 of 3");
    struct Step {
        int index;
        bool changed;
        int shown;   // 0-based
    };
    // The steps share one volume, so each starts from what the last one showed. Showing 2 again
    // changes nothing and returns false; 3 wraps to 0 and -1 to 2.
    for (const Step step : {Step{2, true, 2}, Step{2, false, 2}, Step{3, true, 0}, Step{-1, true, 2}, Step{1, true, 1}}) {
        SCOPED_TRACE(step.index);
        EXPECT_EQ(showSeriesVolume(volume, step.index), step.changed);
        EXPECT_EQ(shownSeriesVolume(volume), step.shown);
        const uint16_t first = uint16_t(10 * (step.shown + 1));
        EXPECT_EQ(volume.samples[0], first);
        EXPECT_EQ(volume.samples[1], first + 1);
        EXPECT_EQ(volume.values.samples[0], 10 * first);
        EXPECT_EQ(volume.values.offset, double(step.shown + 1));
        // The samples are moved out of the slot, not copied, and the volume shown before gets its
        // own back, or a later step could not find them.
        EXPECT_TRUE(series->volumes[size_t(step.shown)].samples.empty());
    }
    EXPECT_EQ(seriesPositionText(volume), "volume 2 of 3");
    // A volume without a series has no position to tell but still counts as one volume.
    EXPECT_EQ(seriesPositionText(Volume()), "");
    EXPECT_EQ(seriesVolumeCount(Volume()), 1);
}
