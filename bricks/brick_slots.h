// The card's side of the brick cache, without GL: a fixed number of slots of an atlas texture,
// each holding one brick; a table per level (one entry per brick: its slot + 1, or 0 when it is
// not on the card) for the ray caster to look its bricks up in; and each frame's uploads, at
// most so many, into free slots or those of the bricks used least recently. A brick the frame
// wants keeps its slot, so the frame never undoes its own uploads.
#pragma once

#include "bricks/brick_cache.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class BrickSlots {
public:
    BrickSlots(const std::vector<std::array<int64_t, 3>>& levelShapes, size_t slotCount);

    // The slots a texture budget holds, each a full brick of 16-bit texels.
    static size_t slotsWithin(size_t budgetBytes);

    struct Upload {
        BrickKey key;
        size_t slot = 0;
    };
    // This frame's wanted bricks, the most wanted first: those on the card count as used now;
    // of the rest, those the host holds (inHost) get slots, at most maxUploads of them, the
    // upload of each to be made into its slot. The tables already name the new slots.
    std::vector<Upload> plan(const std::vector<BrickKey>& wanted,
        const std::function<bool(const BrickKey&)>& inHost, size_t maxUploads);

    // The slot of a brick on the card, or -1.
    long slotOf(const BrickKey& key) const;
    // The table of a level, x fastest.
    const std::vector<uint32_t>& table(int level) const { return tables[size_t(level)]; }
    size_t slotCount() const { return owners.size(); }

private:

    std::vector<std::array<int64_t, 3>> shapes;
    std::vector<std::vector<uint32_t>> tables;
    struct Owner {
        bool taken = false;
        BrickKey key;
        uint64_t lastUsed = 0;   // the frame that last used it
    };
    std::vector<Owner> owners;   // per slot
    std::map<BrickKey, size_t> slots;
    uint64_t frame = 0;
};
