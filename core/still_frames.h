// Still frames that converge: while nothing changes, the ray caster draws further frames of the
// same view, each ray starting at another fraction of a step, and shows their running average.
// This is the bookkeeping (which frame comes next, its start offset and weight, when the average
// is done); the targets and passes are the ray caster's. Plain state, no GL.
#pragma once

// At most this many frames go into one average.
inline constexpr int stillFrameCap = 10;
// The average is done once one more frame moves no pixel by more than this (grey levels of 255).
inline constexpr float settledChange = 1.0f;

class StillFrames {
public:
    // Something the picture depends on changed: the next frame starts a new average.
    void restart();
    // The frame just folded into the average moved no pixel by more than largestChange.
    void frameAdded(float largestChange);

    // Frames in the present average (0 after a restart).
    int frames() const { return count; }
    bool converged() const { return settled; }
    // Whether the display should draw the next frame of an average already under way.
    bool accumulating() const { return enabled && count > 0 && !settled; }

    // The next frame's ray start, as a fraction of a step added to each pixel's own: 0 for the
    // first frame (a single frame is the picture without averaging), then the golden-ratio
    // sequence, whose first n values are spread over 0..1 about evenly for every n.
    float nextOffset() const;
    // The next frame's share of the average.
    float nextWeight() const { return 1.0f / float(count + 1); }

    bool enabled = true;

private:
    int count = 0;
    bool settled = false;
};

extern StillFrames stillFrames;
