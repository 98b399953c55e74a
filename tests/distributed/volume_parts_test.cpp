// A volume's parts among ranks, and one rank's read of its part: only its slices, counted.
#include "distributed/part_order.h"
#include "distributed/store_part.h"
#include "distributed/volume_parts.h"

#include <gtest/gtest.h>
#include <mpi.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Checks how a volume's slices are shared among ranks, how one rank's part is read or refused, and
// in which order parts come for an eye position. The layout functions take the rank and the rank
// count as plain arguments, so one process can step through the ranks of several run sizes; only
// the last test asks MPI for the real ones. The read tests write a small volume whose samples
// follow from their index, read parts of it and compare, then delete the file.
int worldRank()
{
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    return rank;
}

int worldSize()
{
    int size = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    return size;
}

// A ".dat" file of x * y * z samples, sample i holding i mod 4096.
std::string writeVolume(const std::string& name, int x, int y, int z, size_t dropSamples = 0)
{
    // The process id keeps ranks on one machine apart: they run the same test side by side and
    // would otherwise write and delete each other's file.
    const std::string path = "/tmp/" + name + "-" + std::to_string(getpid()) + ".dat";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Three 16-bit sizes, low byte first: 948 would be stored as 180, 3.
    const unsigned char header[6] = {uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), uint8_t(z), uint8_t(z >> 8)};
    std::fwrite(header, 1, 6, file);
    // Dropping samples shortens the data only; the header still states the full x, y and z.
    const size_t count = size_t(x) * y * z - dropSamples;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t sample = uint16_t(i % 4096);
        std::fwrite(&sample, 2, 1, file);
    }
    std::fclose(file);
    return path;
}

}   // namespace

TEST(VolumeParts, OwnSlicesCoverTheVolumeOnceAndHeldOnesStayInside)
{
    for (int sizeZ : {2, 7, 8, 9, 10, 33, 64, 101, 948})
        for (int ranks : {1, 2, 3, 4, 8, 64}) {
            const SlabLayout layout = partLayout(sizeZ, ranks);
            SCOPED_TRACE(std::to_string(sizeZ) + " slices, " + std::to_string(ranks) + " ranks");
            EXPECT_LE(layout.count, ranks);
            int next = 0;
            for (int rank = 0; rank < ranks; ++rank) {
                const VolumePart part = partOfRank(layout, rank);
                // Ranks may outnumber the parts; those from layout.count on get an empty one.
                EXPECT_EQ(part.empty(), rank >= layout.count);
                if (part.empty())
                    continue;
                EXPECT_EQ(part.firstOwn, next);
                next = part.endOwn;
                EXPECT_EQ(part.firstHeld, std::max(part.firstOwn - slabOverlap, 0));
                EXPECT_EQ(part.endHeld, std::min(part.endOwn + slabOverlap, sizeZ));
                // Only the last part may own an odd number of slices.
                if (rank + 1 < layout.count) {
                    EXPECT_EQ((part.endOwn - part.firstOwn) % 2, 0);
                }
            }
            EXPECT_EQ(next, sizeZ);
        }
}

TEST(VolumeParts, ManyRanksShareTheSlicesEvenly)
{
    const SlabLayout layout = partLayout(948, 8);
    EXPECT_EQ(layout.count, 8);
    EXPECT_EQ(layout.voxels, 120);   // 948 / 8 = 118.5, rounded up to even
    // Seven parts of 120 take 840 slices, which leaves 948 - 840 = 108 for the last.
    EXPECT_EQ(partOfRank(layout, 7).endOwn - partOfRank(layout, 7).firstOwn, 108);
}

TEST(VolumeParts, ARankReadsOnlyItsOwnSlicesAndTheOverlap)
{
    const int x = 5, y = 3, z = 37;
    const std::string path = writeVolume("part-read", x, y, z);
    for (int ranks : {1, 2, 4}) {
        for (int rank = 0; rank < ranks; ++rank) {
            PartRead read;
            std::string error;
            ASSERT_TRUE(readVolumePart(path, rank, ranks, read, error)) << error;
            const VolumePart expected = partOfRank(partLayout(z, ranks), rank);
            EXPECT_EQ(read.part.firstHeld, expected.firstHeld);
            EXPECT_EQ(read.samples.sizeZ, expected.endHeld - expected.firstHeld);
            EXPECT_EQ(read.volumeSizeZ, z);
            // Six header bytes and two per sample held: reading a slice outside the part would
            // raise the count.
            EXPECT_EQ(read.bytesRead, 6u + uint64_t(x) * y * read.samples.sizeZ * 2);
            // Index in the whole file of the first sample held. The 5 * 3 * 37 = 555 samples stay
            // below 4096, so no value repeats and a read from a wrong offset shows.
            const size_t first = size_t(x) * y * expected.firstHeld;
            for (size_t i = 0; i < size_t(x) * y * read.samples.sizeZ; ++i)
                ASSERT_EQ(read.samples.samples[i], (first + i) % 4096) << i;
        }
    }
    std::remove(path.c_str());
}

TEST(VolumeParts, APartPastTheFilesEndReadsAsZeros)
{
    const int x = 4, y = 4, z = 16;
    const std::string path = writeVolume("part-short", x, y, z, 20);
    PartRead read;
    std::string error;
    ASSERT_TRUE(readVolumePart(path, 1, 2, read, error)) << error;
    const size_t count = size_t(x) * y * read.samples.sizeZ;
    // The file holds 256 - 20 = 236 samples. Rank 1 of 2 has the volume's end, so the 20 absent
    // ones all fall in its part: they are not counted as read.
    EXPECT_EQ(read.bytesRead, 6u + (count - 20) * 2);
    EXPECT_EQ(read.samples.samples[count - 1], 0);
    std::remove(path.c_str());
}

TEST(VolumeParts, AnUnreadablePartIsRefusedWithItsReason)
{
    PartRead read;
    std::string error;
    EXPECT_FALSE(readVolumePart("/tmp/no-such-volume.dat", 0, 2, read, error));
    EXPECT_NE(error.find("no-such-volume.dat"), std::string::npos) << error;
    // This file opens, but with a single slice in z it is too small to be a volume.
    const std::string path = writeVolume("part-flat", 4, 4, 1);
    EXPECT_FALSE(readVolumePart(path, 0, 2, read, error));
    EXPECT_NE(error.find("at least 2 samples"), std::string::npos) << error;
    std::remove(path.c_str());
}

TEST(VolumeParts, AStoreThatCannotBeReadIsRefusedWithItsReason)
{
    PartRead read;
    std::string error;
    EXPECT_FALSE(readStorePart("/tmp/no-such-store.zarr", 0, 2, read, error));
    EXPECT_NE(error.find("no-such-store.zarr"), std::string::npos) << error;
    // A plain array of another program: its window would be the whole level's percentiles.
    const std::string store = "/tmp/plain-store-" + std::to_string(getpid()) + ".zarr";
    mkdir(store.c_str(), 0755);
    std::FILE* file = std::fopen((store + "/.zarray").c_str(), "w");
    // Only the description is written and no chunk, so the refusal rests on what the description
    // says.
    std::fputs("{\"zarr_format\": 2, \"shape\": [40, 4, 4], \"chunks\": [8, 4, 4], \"dtype\": \"<u2\", "
               "\"compressor\": null, \"fill_value\": 7, \"order\": \"C\", \"filters\": null}",
        file);
    std::fclose(file);
    EXPECT_FALSE(readStorePart(store, 1, 2, read, error));
    EXPECT_NE(error.find("holds no 12-bit samples of kestrane-import"), std::string::npos) << error;
    std::remove((store + "/.zarray").c_str());
    rmdir(store.c_str());
}

TEST(PartOrder, TheSlabOfTheEyeComesFirstThenTheNearerOnes)
{
    const SlabLayout layout = partLayout(40, 4);   // slabs of 10 slices
    struct Case {
        double eye;
        std::vector<int> order;
    };
    // The eye is a fraction of the depth: 0.3 is slice 12, inside slab 1. Slab 0 ends 2 slices
    // away and slab 2 begins 8 away, hence 1, 0, 2, 3. An eye outside, as at -2.0 or 3.0, takes
    // the slabs from its end inwards.
    for (const Case& c : std::vector<Case>{{-2.0, {0, 1, 2, 3}}, {0.05, {0, 1, 2, 3}}, {0.3, {1, 0, 2, 3}},
             {0.55, {2, 1, 3, 0}}, {0.99, {3, 2, 1, 0}}, {3.0, {3, 2, 1, 0}}})
        EXPECT_EQ(partOrderFromEye(layout, c.eye, 4), c.order) << c.eye;
    // Ranks without a part come last, in any case.
    EXPECT_EQ(partOrderFromEye(partLayout(10, 4), 2.0, 4), (std::vector<int>{1, 0, 2, 3}));
}

TEST(VolumeParts, EveryRankOfThisRunFindsItsPart)
{
    // Holds only for runs small enough that 64 slices give every rank a part.
    const SlabLayout layout = partLayout(64, worldSize());
    EXPECT_EQ(layout.count, worldSize());
    EXPECT_FALSE(partOfRank(layout, worldRank()).empty());
}
