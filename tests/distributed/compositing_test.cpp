// The ranks' synthetic pictures composited against the same composite made on one process: every
// rank can make every rank's picture, so rank 0 holds the serial reference.
#include "distributed/compositing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int width = 67;   // odd sizes: the compositor's split of the picture need not be even
constexpr int height = 41;
constexpr size_t pixels = size_t(width) * height;

// This process's place among the ranks; MPI must be initialised before one is made.
struct World {
    int rank = 0;
    int ranks = 1;
    World()
    {
        MPI_Comm_rank(MPI_COMM_WORLD, &rank);
        MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    }
};

// A fraction per pixel, channel and rank that looks random.
float noise(size_t pixel, int channel, int rank)
{
    // Depends on nothing but the arguments, so rank 0 can remake any rank's pixels without
    // communication.
    const double x = std::sin(double(pixel) * 12.9898 + channel * 78.233 + rank * 37.719) * 43758.5453;
    return float(x - std::floor(x));
}

// Premultiplied RGBA: colour no larger than alpha; a quarter of the pixels empty.
FloatPicture premultipliedPicture(int rank)
{
    FloatPicture picture(pixels * 4);
    for (size_t p = 0; p < pixels; ++p) {
        // Channel 3 decides whether the pixel is empty and channel 4 gives its alpha, so that the
        // two are independent of each other and of the colours from channels 0 to 2.
        const float alpha = noise(p, 3, rank) < 0.25f ? 0.0f : noise(p, 4, rank);
        for (int c = 0; c < 3; ++c)
            picture[p * 4 + c] = alpha * noise(p, c, rank);
        picture[p * 4 + 3] = alpha;
    }
    return picture;
}

// Puts one premultiplied picture in front of another. Alpha follows the same formula as colour:
// 0.25 in front of 0.5 gives 0.25 + 0.75 * 0.5 = 0.625.
FloatPicture over(const FloatPicture& front, const FloatPicture& back)
{
    FloatPicture result(front.size());
    for (size_t p = 0; p < pixels; ++p)
        for (int c = 0; c < 4; ++c)
            result[p * 4 + c] = front[p * 4 + c] + (1.0f - front[p * 4 + 3]) * back[p * 4 + c];
    return result;
}

// The same with every pixel outside a rectangle of its own empty, as a slab's picture is; with
// three ranks or more, the last one's picture holds nothing at all.
FloatPicture pictureInRegion(int rank, int ranks)
{
    FloatPicture picture = premultipliedPicture(rank);
    // The rectangle shrinks and shifts with the rank: rank 2 keeps columns 6 to 56 and rows 4 to
    // 38. From rank 9 on left is no longer below right, and the picture is empty.
    const int left = 3 * rank, bottom = 2 * rank, right = width - 5 * rank, top = height - rank;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < left || x >= right || y < bottom || y >= top || (ranks >= 3 && rank == ranks - 1))
                std::fill_n(picture.begin() + (size_t(y) * width + x) * 4, 4, 0.0f);
    return picture;
}

// Both pictures must have the same size, since b is read at each index of a; tests with a result
// of unknown size assert that first.
float largestDifference(const FloatPicture& a, const FloatPicture& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

}   // namespace

// Blends every rank's picture in three orders and compares rank 0's result with a serial blend.
// The orders list the nearest rank first; with four ranks they are 0 1 2 3, then 2 3 0 1, then 3 2
// 1 0.
TEST(Compositing, BlendingFollowsTheOrderFromTheEye)
{
    const World world;
    PictureCompositor compositor(MPI_COMM_WORLD, width, height);
    std::vector<int> forward(world.ranks);
    std::iota(forward.begin(), forward.end(), 0);
    std::vector<int> fromTheMiddle = forward;
    std::rotate(fromTheMiddle.begin(), fromTheMiddle.begin() + world.ranks / 2, fromTheMiddle.end());
    std::vector<int> backward(forward.rbegin(), forward.rend());
    for (const std::vector<int>& order : {forward, fromTheMiddle, backward}) {
        const FloatPicture result = compositor.blend(premultipliedPicture(world.rank), order);
        // The other ranks go on to the next order instead of returning, because each of them has
        // to take part in every blend.
        if (world.rank != 0) {
            EXPECT_TRUE(result.empty());
            continue;
        }
        // The reference grows from the farthest picture towards the eye, each nearer one laid over
        // what is there.
        FloatPicture reference = premultipliedPicture(order.back());
        for (auto r = order.rbegin() + 1; r != order.rend(); ++r)
            reference = over(premultipliedPicture(*r), reference);
        ASSERT_EQ(result.size(), reference.size());
        // A tolerance, because blending in another grouping rounds differently.
        EXPECT_LT(largestDifference(result, reference), 1e-5f);
        if (world.ranks == 2) {   // the order matters: the other one gives another picture
            EXPECT_GT(largestDifference(
                          result, over(premultipliedPicture(order[1]), premultipliedPicture(order[0]))),
                0.01f);
        }
    }
}

// Checks that pictures with empty borders, or with nothing in them, blend like full ones.
TEST(Compositing, PicturesHoldingPartOfTheViewBlendAsWholeOnes)
{
    const World world;
    PictureCompositor compositor(MPI_COMM_WORLD, width, height);
    std::vector<int> order(world.ranks);
    // Filling from the back gives 2 1 0 for three ranks, so the highest rank is nearest the eye
    // and the reference below starts with rank 0.
    std::iota(order.rbegin(), order.rend(), 0);
    const FloatPicture result = compositor.blend(pictureInRegion(world.rank, world.ranks), order);
    if (world.rank != 0)
        return;
    FloatPicture reference = pictureInRegion(0, world.ranks);
    for (int r = 1; r < world.ranks; ++r)
        reference = over(pictureInRegion(r, world.ranks), reference);
    EXPECT_LT(largestDifference(result, reference), 1e-5f);
}

// The parameter chooses the input: true for pictures confined to regions, false for whole ones.
class Reductions : public testing::TestWithParam<bool> { };

TEST_P(Reductions, MaximumAndSumReduceEveryRanksValues)
{
    const World world;
    const bool inRegions = GetParam();
    auto pictureOf = [&](int rank) {
        return inRegions ? pictureInRegion(rank, world.ranks) : premultipliedPicture(rank);
    };
    PictureCompositor compositor(MPI_COMM_WORLD, width, height);
    const FloatPicture own = pictureOf(world.rank);
    // Both reductions run on every rank before the others leave; only rank 0 checks the results.
    const FloatPicture largest = compositor.maximum(own);
    const FloatPicture total = compositor.sum(own);
    if (world.rank != 0)
        return;
    FloatPicture expectedLargest = pictureOf(0), expectedTotal = pictureOf(0);
    for (int r = 1; r < world.ranks; ++r) {
        const FloatPicture other = pictureOf(r);
        for (size_t i = 0; i < other.size(); ++i) {
            expectedLargest[i] = std::max(expectedLargest[i], other[i]);
            expectedTotal[i] += other[i];
        }
    }
    // A maximum picks one of its inputs without rounding, so it must match exactly; the sum may
    // round differently with the order of addition.
    EXPECT_EQ(largest, expectedLargest);
    EXPECT_LT(largestDifference(total, expectedTotal), 1e-5f);
}

// MIP's pictures: white with the intensity as alpha.
TEST_P(Reductions, TheLargestGreyIsTheMaximum)
{
    const World world;
    auto greyOf = [&](int rank) {
        FloatPicture picture = GetParam() ? pictureInRegion(rank, world.ranks) : premultipliedPicture(rank);
        // Copying alpha into the three colours makes all four channels equal, so a maximum per
        // channel is also the pixel with the largest alpha.
        for (size_t p = 0; p < pixels; ++p)
            std::fill_n(picture.begin() + p * 4, 3, picture[p * 4 + 3]);
        return picture;
    };
    PictureCompositor compositor(MPI_COMM_WORLD, width, height);
    const FloatPicture largest = compositor.largestGrey(greyOf(world.rank));
    if (world.rank != 0) {
        EXPECT_TRUE(largest.empty());
        return;
    }
    FloatPicture expected = greyOf(0);
    for (int r = 1; r < world.ranks; ++r) {
        const FloatPicture other = greyOf(r);
        for (size_t i = 0; i < other.size(); ++i)
            expected[i] = std::max(expected[i], other[i]);
    }
    ASSERT_EQ(largest.size(), expected.size());
    EXPECT_LT(largestDifference(largest, expected), 1e-6f);
}

// Runs each Reductions test twice, the lambda giving the two runs readable names.
INSTANTIATE_TEST_SUITE_P(
    Compositing, Reductions, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
        return info.param ? "PicturesInRegions" : "WholePictures";
    });

// Checks that each pixel takes the colour of the rank with the smallest depth, and stays zero
// where no rank has anything.
TEST(Compositing, TheNearestDepthGivesThePixelsColour)
{
    const World world;
    PictureCompositor compositor(MPI_COMM_WORLD, width, height);
    // Filled pixels stay below the empty depth 1 as long as there are fewer than 1000 ranks: the
    // largest value is about 0.9 + 0.0001 * rank.
    auto depthOf = [](size_t p, int rank) {
        // A third of each rank's pixels hold nothing (depth 1); distinct depths elsewhere.
        return noise(p, 5, rank) < 0.33f ? 1.0f : 0.9f * noise(p, 6, rank) + 1e-4f * rank;
    };
    auto colourOf = [](size_t p, int rank) {
        BytePicture rgba(4);
        // Alpha is 255 throughout, so a filled pixel can always be told from an empty one, which
        // is all zeros.
        for (int c = 0; c < 4; ++c)
            rgba[c] = uint8_t(c == 3 ? 255 : 255 * noise(p, c, rank));
        return rgba;
    };
    BytePicture own(pixels * 4);
    std::vector<float> depth(pixels);
    for (size_t p = 0; p < pixels; ++p) {
        depth[p] = depthOf(p, world.rank);
        const BytePicture rgba = depth[p] < 1.0f ? colourOf(p, world.rank) : BytePicture(4, 0);
        std::copy(rgba.begin(), rgba.end(), own.begin() + p * 4);
    }
    const BytePicture result = compositor.nearest(own, depth);
    if (world.rank != 0)
        return;
    ASSERT_EQ(result.size(), own.size());
    for (size_t p = 0; p < pixels; ++p) {
        // Starting from depth 1 with a strict comparison leaves -1 where every rank is empty;
        // equal depths would go to the lower rank.
        int nearest = -1;
        float nearestDepth = 1.0f;
        for (int r = 0; r < world.ranks; ++r)
            if (depthOf(p, r) < nearestDepth) {
                nearestDepth = depthOf(p, r);
                nearest = r;
            }
        const BytePicture expected = nearest < 0 ? BytePicture(4, 0) : colourOf(p, nearest);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), result.begin() + p * 4)) << "pixel " << p;
    }
}

// Checks first that empty reasons count as no failure, giving rank -1, then that the lowest
// failing rank and its reason reach every rank. Unlike the picture tests, all ranks check the
// answer.
TEST(Compositing, EveryRankHearsOfTheFirstRankThatFailed)
{
    const World world;
    EXPECT_EQ(firstFailure(MPI_COMM_WORLD, "").rank, -1);
    // The last rank fails, and the second too where there are three or more.
    const bool fails = world.rank == world.ranks - 1 || (world.ranks >= 3 && world.rank == 1);
    const RankFailure failure =
        firstFailure(MPI_COMM_WORLD, fails ? "part " + std::to_string(world.rank) + " unreadable" : "");
    // With four ranks, 1 and 3 fail and 1 is expected; with two, only rank 1 fails; a single rank
    // reports itself, 0.
    const int expected = world.ranks >= 3 ? 1 : world.ranks - 1;
    EXPECT_EQ(failure.rank, expected);
    EXPECT_EQ(failure.reason, "part " + std::to_string(expected) + " unreadable");
}
