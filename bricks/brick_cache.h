// A cache of bricks of a multiscale volume in host memory: bricks of 64^3 voxels and a border of
// one voxel, keyed by (level, bx, by, bz), read on threads of their own from a source (a store's
// level, say) in the order the view wants them, and evicted least recently used so that the
// bricks resident never take more than a budget of bytes. Nothing here waits for a read: the
// frame asks what it wants (want) and takes what has arrived (find).
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

inline constexpr int64_t brickEdge = 64;     // voxels of a brick along each axis, border left out
inline constexpr int64_t brickBorder = 1;    // voxels of the neighbours on each side, for filtering
                                             // (none for bricks that are only copied from)

struct BrickKey {
    int level = 0;
    std::array<int64_t, 3> index{0, 0, 0};   // x, y, z
    bool operator<(const BrickKey& other) const
    {
        return std::tie(level, index) < std::tie(other.level, other.index);
    }
    bool operator==(const BrickKey& other) const { return level == other.level && index == other.index; }
};

// Where a brick sits in its level: the box of voxels it holds, border included, cut at the
// level's edges.
struct BrickBox {
    std::array<int64_t, 3> first{0, 0, 0};
    std::array<int64_t, 3> extent{0, 0, 0};
};
BrickBox brickBoxOf(const BrickKey& key, const std::array<int64_t, 3>& levelShape, int64_t border = brickBorder);

// Bricks along each axis of a level.
std::array<int64_t, 3> brickCountOf(const std::array<int64_t, 3>& levelShape);

struct Brick {
    BrickKey key;
    BrickBox box;
    std::vector<uint16_t> samples;   // the box's, x fastest
    uint16_t low = 0, high = 0;      // the smallest and largest sample
    size_t bytes() const { return samples.size() * sizeof(uint16_t); }
};

// Where bricks come from. read gives a brick's box of samples (and may throw); empty says,
// without reading, that a brick holds only the fill value (a store's missing chunks), so that
// it is never read; either may be called on the reader threads.
struct BrickSource {
    std::vector<std::array<int64_t, 3>> levelShapes;   // finest first
    int64_t border = brickBorder;
    std::function<std::vector<uint16_t>(const BrickKey&, const BrickBox&)> read;
    std::function<bool(const BrickKey&)> empty;        // none: every brick is read
};

class BrickCache {
public:
    BrickCache(BrickSource source, size_t budgetBytes, unsigned readerThreads = 2);
    ~BrickCache();   // the reads under way finish; the rest are dropped
    BrickCache(const BrickCache&) = delete;
    BrickCache& operator=(const BrickCache&) = delete;

    // The bricks the view wants now, the most wanted first: the reads not yet begun are
    // replaced by these, cut to what the budget holds; those resident count as used now, in
    // that order. Bricks that are empty, or whose read failed, are left out.
    void want(const std::vector<BrickKey>& wanted);
    // A resident brick (used now), or none.
    std::shared_ptr<const Brick> find(const BrickKey& key);
    // Whether the brick was found to hold only the fill value (it is never resident then).
    bool foundEmpty(const BrickKey& key) const;

    struct Figures {
        size_t residentBytes = 0, residentBricks = 0;
        size_t waiting = 0;            // wanted, not resident yet: queued or being read
        size_t reads = 0, evictions = 0, emptySkipped = 0;
        std::vector<std::string> failures;   // one line a failed read
    };
    Figures figures() const;
    // Until nothing wanted is waiting (for tests and benchmarks; the frame never calls it).
    void waitUntilSettled();

    // The bytes of a full brick (the border included): the unit of the budget's share.
    static size_t fullBrickBytes(int64_t border = brickBorder);

private:
    void readLoop();
    void insert(std::shared_ptr<Brick> brick);   // under the lock

    BrickSource source;
    size_t budget;
    mutable std::mutex lock;
    std::condition_variable queued, settled;
    std::list<BrickKey> queue;                   // reads not yet begun, most wanted first
    std::set<BrickKey> reading, failed, knownEmpty;
    std::list<BrickKey> recency;                 // resident bricks, the most recently used first
    struct Resident {
        std::shared_ptr<const Brick> brick;
        std::list<BrickKey>::iterator place;
    };
    std::map<BrickKey, Resident> resident;
    size_t residentBytes = 0;
    Figures counts;
    bool stopping = false;
    std::vector<std::thread> readers;
};
