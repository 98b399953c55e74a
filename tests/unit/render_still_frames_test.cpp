#include "core/still_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// An average settles when a frame moves no pixel by more than a grey level, never on its first
// frame, and at the latest at the cap; a restart begins a new one.
TEST(StillFrames, AnAverageSettlesOnASmallChangeOrAtTheCap)
{
    const struct {
        const char* name;
        std::vector<float> changes;   // largest change of each frame added
        bool converged;
    } cases[] = {
        {"one frame, however still", {0.0f}, false},
        {"a second frame that changes nothing", {255.0f, 0.0f}, true},
        {"a second frame within a grey level", {255.0f, settledChange}, true},
        {"changes that stay large", std::vector<float>(stillFrameCap - 1, 5.0f), false},
        {"at the cap", std::vector<float>(stillFrameCap, 5.0f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StillFrames frames;
        for (float change : c.changes)
            frames.frameAdded(change);
        EXPECT_EQ(frames.converged(), c.converged);
        EXPECT_EQ(frames.accumulating(), !c.converged);
        EXPECT_EQ(frames.frames(), int(c.changes.size()));
        frames.restart();
        EXPECT_EQ(frames.frames(), 0);
        EXPECT_FALSE(frames.converged());
        EXPECT_FALSE(frames.accumulating()) << "nothing is under way until a frame is drawn";
    }
}

// The first frame is the picture without averaging, at the step as set; the finer ones after it
// replace it, weigh in equally and start their rays at offsets spread over their whole step, no
// two alike.
TEST(StillFrames, FinerFramesReplaceTheFirstAndAverageEquallyFromOffsetsSpreadOverTheStep)
{
    StillFrames frames;
    EXPECT_EQ(frames.nextOffset(), 0.0f);
    EXPECT_EQ(frames.nextWeight(), 1.0f);
    EXPECT_EQ(frames.nextStepFactor(), 1.0f);
    frames.frameAdded(255.0f);
    std::vector<float> offsets;
    for (int n = 1; n < stillFrameCap; ++n) {
        EXPECT_FLOAT_EQ(frames.nextWeight(), 1.0f / float(n)) << "finer frame " << n;
        EXPECT_FLOAT_EQ(frames.nextStepFactor(), stillStepFactor);
        offsets.push_back(frames.nextOffset());
        frames.frameAdded(100.0f);
    }
    std::sort(offsets.begin(), offsets.end());
    for (size_t i = 1; i < offsets.size(); ++i) {
        EXPECT_GT(offsets[i], offsets[i - 1]);
        EXPECT_LT(offsets[i] - offsets[i - 1], 2.0f / stillFrameCap) << "no large gap between offsets";
    }
    EXPECT_LT(offsets.back(), 1.0f);
}
