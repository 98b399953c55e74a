/*
 * Reads bricks on worker threads and keeps them within a byte budget. want replaces the queue,
 * readLoop takes keys from its front, and insert makes each result resident, where find hands it
 * out. One mutex guards the queue, the sets, the recency list and the counts; a reader lets it go
 * while it calls the source. A key that failed or was found empty stays in its set and is not
 * queued again, while an evicted one can be.
 */
#include "bricks/brick_cache.h"

#include <algorithm>
#include <exception>

// Cut at the level's edges: 100 voxels with a border of 1 give brick 0 the voxels 0 to 64 (extent
// 65) and brick 1 the voxels 63 to 99 (extent 37).
BrickBox brickBoxOf(const BrickKey& key, const std::array<int64_t, 3>& levelShape, int64_t border)
{
    BrickBox box;
    for (size_t axis = 0; axis < 3; ++axis) {
        const int64_t first = std::max<int64_t>(0, key.index[axis] * brickEdge - border);
        const int64_t end = std::min(levelShape[axis], (key.index[axis] + 1) * brickEdge + border);
        box.first[axis] = first;
        box.extent[axis] = end - first;
    }
    return box;
}

std::array<int64_t, 3> brickCountOf(const std::array<int64_t, 3>& levelShape)
{
    // Rounded up, so a partial brick counts: 181 voxels give (181 + 63) / 64 = 3.
    std::array<int64_t, 3> count{};
    for (size_t axis = 0; axis < 3; ++axis)
        count[axis] = (levelShape[axis] + brickEdge - 1) / brickEdge;
    return count;
}

size_t BrickCache::fullBrickBytes(int64_t border)
{
    // With a border of 1 the edge is 66, so a brick takes 66^3 * 2 = 574992 bytes.
    const size_t edge = size_t(brickEdge + 2 * border);
    return edge * edge * edge * sizeof(uint16_t);
}

BrickCache::BrickCache(BrickSource given, size_t budgetBytes, unsigned readerThreads)
    : source(std::move(given))
    , budget(budgetBytes)
{
    for (unsigned i = 0; i < std::max(1u, readerThreads); ++i)
        readers.emplace_back([this] { readLoop(); });
}

BrickCache::~BrickCache()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock, so that a reader about to sleep cannot miss the wake-up.
        stopping = true;
        queue.clear();
    }
    queued.notify_all();
    for (std::thread& reader : readers)
        reader.join();
}

void BrickCache::want(const std::vector<BrickKey>& wanted)
{
    std::lock_guard<std::mutex> guard(lock);
    queue.clear();
    // The most wanted are used last, so that they are the most recent.
    const size_t fitting = std::max<size_t>(1, budget / fullBrickBytes(source.border));
    // Keys past this count are neither queued nor marked as used.
    const size_t count = std::min(wanted.size(), fitting);
    for (size_t i = count; i-- > 0;) {
        const auto found = resident.find(wanted[i]);
        if (found != resident.end())
            recency.splice(recency.begin(), recency, found->second.place);
    }
    for (size_t i = 0; i < count; ++i) {
        const BrickKey& key = wanted[i];
        if (!resident.count(key) && !reading.count(key) && !failed.count(key) && !knownEmpty.count(key))
            queue.push_back(key);
    }
    // Dropping the old queue may itself leave nothing to wait for, and then no reader would wake
    // waitUntilSettled.
    queued.notify_all();
    if (queue.empty() && reading.empty())
        settled.notify_all();
}

std::shared_ptr<const Brick> BrickCache::find(const BrickKey& key)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto found = resident.find(key);
    if (found == resident.end())
        return nullptr;
    // Splicing moves the list node itself, so the iterator kept in place stays valid. The returned
    // pointer keeps the brick alive even if it is evicted later.
    recency.splice(recency.begin(), recency, found->second.place);
    return found->second.brick;
}

bool BrickCache::foundEmpty(const BrickKey& key) const
{
    std::lock_guard<std::mutex> guard(lock);
    return knownEmpty.count(key) > 0;
}

BrickCache::Figures BrickCache::figures() const
{
    std::lock_guard<std::mutex> guard(lock);
    Figures now = counts;
    now.residentBytes = residentBytes;
    now.residentBricks = resident.size();
    now.waiting = queue.size() + reading.size();
    return now;
}

void BrickCache::waitUntilSettled()
{
    std::unique_lock<std::mutex> guard(lock);
    settled.wait(guard, [this] { return queue.empty() && reading.empty(); });
}

void BrickCache::insert(std::shared_ptr<Brick> brick)
{
    const BrickKey key = brick->key;
    recency.push_front(key);
    residentBytes += brick->bytes();
    resident[key] = Resident{std::move(brick), recency.begin()};
    // The least recently used go first; the brick just read stays.
    while (residentBytes > budget && recency.size() > 1) {
        // The list and the map hold the same keys, so the back of the list is always found here.
        const auto last = resident.find(recency.back());
        residentBytes -= last->second.brick->bytes();
        resident.erase(last);
        recency.pop_back();
        ++counts.evictions;
    }
}

void BrickCache::readLoop()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        queued.wait(guard, [this] { return stopping || !queue.empty(); });
        if (stopping)
            return;
        const BrickKey key = queue.front();
        queue.pop_front();
        // Moved from queue to reading under one hold of the lock, so the key counts as waiting
        // throughout and want does not queue it a second time.
        reading.insert(key);
        guard.unlock();
        auto brick = std::make_shared<Brick>();
        std::string failure;
        bool isEmpty = false;
        try {
            isEmpty = source.empty && source.empty(key);
            if (!isEmpty) {
                brick->key = key;
                // at throws for a level the source lacks, which is then recorded as a failed read.
                brick->box = brickBoxOf(key, source.levelShapes.at(size_t(key.level)), source.border);
                brick->samples = source.read(key, brick->box);
                const auto [low, high] = std::minmax_element(brick->samples.begin(), brick->samples.end());
                // Without samples there is no minimum to take, and low and high stay 0.
                if (low != brick->samples.end()) {
                    brick->low = *low;
                    brick->high = *high;
                }
            }
        } catch (const std::exception& error) {
            failure = error.what();
        }
        guard.lock();
        reading.erase(key);
        if (!failure.empty()) {
            failed.insert(key);
            counts.failures.push_back(failure);
        } else if (isEmpty) {
            knownEmpty.insert(key);
            ++counts.emptySkipped;
        } else if (!stopping) {
            ++counts.reads;
            insert(std::move(brick));
        }
        if (queue.empty() && reading.empty())
            settled.notify_all();
    }
}
