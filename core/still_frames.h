// Still frames that converge: while nothing changes, the ray caster draws further frames of the
// same view at a finer step, each ray starting at another fraction of that step, and shows
// their running average. This is the bookkeeping (which frame comes next, its step, start offset
// and weight, when the average is done); the targets and passes are the ray caster's. Plain
// state, no GL.
#pragma once

// At most this many frames make one still picture: the first and the finer ones after it.
inline constexpr int stillFrameCap = 5;
// The frames after the first march at this fraction of the step. Averaging frames at the step
// itself takes out the rings of its sampling but not what a step of that length misses (its
// error shrinks with the step, not with the frames); a third of the step costs less than twice
// a frame on this driver, so the cap stays within about ten frames' time.
inline constexpr float stillStepFactor = 1.0f / 3.0f;
// The average is done once one more frame moves no pixel by more than this (grey levels of 255).
inline constexpr float settledChange = 1.0f;

class StillFrames {
public:
    // Something the picture depends on changed: the next frame starts a new average.
    void restart();
    // The frame just folded into the average moved no pixel by more than largestChange.
    void frameAdded(float largestChange);
    // Another frame even though the last one moved no pixel enough, up to the cap (the ranks
    // of a distributed run go on while any of them would).
    void keepAccumulating() { settled = count >= stillFrameCap; }

    // Frames in the present average (0 after a restart).
    int frames() const { return count; }
    bool converged() const { return settled; }
    // Whether the display should draw the next frame of an average already under way.
    bool accumulating() const { return enabled && count > 0 && !settled; }

    // The next frame's ray start, as a fraction of its step added to each pixel's own: 0 for
    // the first frame (a single frame is the picture without averaging), then the golden-ratio
    // sequence, whose first n values are spread over 0..1 about evenly for every n.
    float nextOffset() const;
    // The next frame's step, as a factor of the one set: the first frame is the picture as it
    // is without averaging (what a change shows at once), the finer frames follow.
    float nextStepFactor() const { return count == 0 ? 1.0f : stillStepFactor; }
    // The next frame's share of the average: the first finer frame replaces the first frame,
    // and the finer ones weigh in equally.
    float nextWeight() const { return count <= 1 ? 1.0f : 1.0f / float(count); }

    bool enabled = true;

private:
    int count = 0;
    bool settled = false;
};

extern StillFrames stillFrames;
