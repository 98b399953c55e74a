// The atlas slots of the card's bricks: free slots first, then those of the bricks used least
// recently; never a slot the frame itself wants; at most so many uploads a frame; and the tables
// the ray caster reads name every brick's slot, or none.
#include "bricks/brick_slots.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::array<int64_t, 3>> levels = {{256, 64, 64}, {128, 64, 64}};

BrickKey brick(int64_t x, int level = 0) { return {level, {x, 0, 0}}; }

bool everywhere(const BrickKey&) { return true; }

}   // namespace

TEST(BrickSlots, FreeSlotsFirstThenTheLeastRecentlyUsed)
{
    BrickSlots slots(levels, 3);
    const std::vector<BrickSlots::Upload> first = slots.plan({brick(0), brick(1), brick(0, 1)}, everywhere, 8);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].slot, 0u);
    EXPECT_EQ(first[2].slot, 2u);
    EXPECT_EQ(slots.table(0), (std::vector<uint32_t>{1, 2, 0, 0}));
    EXPECT_EQ(slots.table(1), (std::vector<uint32_t>{3, 0}));
    // Brick 1 is used again: brick 0's slot, the least recently used one, goes to brick 2.
    const std::vector<BrickSlots::Upload> second = slots.plan({brick(1), brick(2)}, everywhere, 8);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].slot, 0u);
    EXPECT_EQ(slots.slotOf(brick(0)), -1);
    EXPECT_EQ(slots.slotOf(brick(2)), 0);
    EXPECT_EQ(slots.table(0), (std::vector<uint32_t>{0, 2, 1, 0}));
}

TEST(BrickSlots, AFrameNeverTakesTheSlotsOfItsOwnBricks)
{
    BrickSlots slots(levels, 2);
    EXPECT_EQ(slots.plan({brick(0), brick(1), brick(2)}, everywhere, 8).size(), 2u);
    EXPECT_TRUE(slots.plan({brick(0), brick(1), brick(2)}, everywhere, 8).empty());
    EXPECT_EQ(slots.slotOf(brick(2)), -1);
}

TEST(BrickSlots, UploadsAreLimitedAFrameAndTakeOnlyWhatTheHostHolds)
{
    BrickSlots slots(levels, 8);
    const auto notBrick1 = [](const BrickKey& key) { return key.index[0] != 1; };
    const std::vector<BrickKey> wanted = {brick(0), brick(1), brick(2), brick(3), brick(0, 1)};
    const std::vector<BrickSlots::Upload> first = slots.plan(wanted, notBrick1, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].key, brick(0));
    EXPECT_EQ(first[1].key, brick(2));
    const std::vector<BrickSlots::Upload> second = slots.plan(wanted, notBrick1, 2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].key, brick(3));
    EXPECT_EQ(second[1].key, brick(0, 1));
    EXPECT_TRUE(slots.plan(wanted, notBrick1, 2).empty());
    EXPECT_EQ(BrickSlots::slotsWithin(10 * BrickCache::fullBrickBytes() + 1), 10u);
}
