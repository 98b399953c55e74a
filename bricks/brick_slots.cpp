/*
 * Assigns atlas slots to bricks and keeps three records in step: the owner of each slot, the map
 * from brick to slot, and the tables per level. plan changes all three together and returns the
 * copies its caller has to make.
 */
#include "bricks/brick_slots.h"

#include <algorithm>

namespace {

size_t entryIndex(const BrickKey& key, const std::array<int64_t, 3>& shape)
{
    // x runs fastest: with 3 x 4 x 3 bricks, index (2, 1, 1) is entry 2 + 3 * (1 + 4 * 1) = 17.
    const std::array<int64_t, 3> count = brickCountOf(shape);
    return size_t(key.index[0] + count[0] * (key.index[1] + count[1] * key.index[2]));
}

}   // namespace

BrickSlots::BrickSlots(const std::vector<std::array<int64_t, 3>>& levelShapes, size_t slotCount)
    : shapes(levelShapes)
    , owners(slotCount)
{
    for (const std::array<int64_t, 3>& shape : shapes) {
        const std::array<int64_t, 3> count = brickCountOf(shape);
        tables.emplace_back(size_t(count[0] * count[1] * count[2]), 0u);
    }
}

size_t BrickSlots::slotsWithin(size_t budgetBytes) { return budgetBytes / BrickCache::fullBrickBytes(); }

long BrickSlots::slotOf(const BrickKey& key) const
{
    const auto found = slots.find(key);
    return found == slots.end() ? -1 : long(found->second);
}

std::vector<BrickSlots::Upload> BrickSlots::plan(const std::vector<BrickKey>& wanted,
    const std::function<bool(const BrickKey&)>& inHost, size_t maxUploads)
{
    ++frame;
    // All wanted bricks are marked before any slot is given out; otherwise an early key could take
    // the slot of one further down the list.
    for (const BrickKey& key : wanted)
        if (const auto found = slots.find(key); found != slots.end())
            owners[found->second].lastUsed = frame;
    std::vector<Upload> uploads;
    for (const BrickKey& key : wanted) {
        if (uploads.size() == maxUploads)
            break;
        if (slots.count(key) || !inHost(key))
            continue;
        // A free slot, else the one used least recently, unless this frame uses it.
        const auto slot = std::min_element(owners.begin(), owners.end(), [](const Owner& a, const Owner& b) {
            return std::make_pair(a.taken, a.lastUsed) < std::make_pair(b.taken, b.lastUsed);
        });
        // The minimum being in use this frame means that every slot is, so later keys would find
        // none either.
        if (slot == owners.end() || (slot->taken && slot->lastUsed == frame))
            break;
        const size_t index = size_t(slot - owners.begin());
        if (slot->taken) {
            // The old owner's entry is cleared while its key is still in the slot.
            tables[size_t(slot->key.level)][entryIndex(slot->key, shapes[size_t(slot->key.level)])] = 0;
            slots.erase(slot->key);
        }
        *slot = Owner{true, key, frame};
        slots[key] = index;
        tables[size_t(key.level)][entryIndex(key, shapes[size_t(key.level)])] = uint32_t(index + 1);
        uploads.push_back({key, index});
    }
    return uploads;
}
