/*
 * Tracks which drag sources are held and hands out cheaper frame settings while one is; the pixel
 * reduction follows the reported frame times and carries over to the next drag.
 */
#include "core/interactive_frames.h"

InteractiveFrames interactiveFrames;

void InteractiveFrames::setDragging(DragSource source, bool dragging)
{
    // Compared before and after, so a repeated release, or one while another source is held, asks
    // for no redraw.
    const bool before = this->dragging();
    held[static_cast<int>(source)] = dragging;
    if (before && !this->dragging() && redraw)
        redraw();
}

bool InteractiveFrames::dragging() const { return held[0] || held[1] || held[2]; }

float InteractiveFrames::stepFactor() const { return enabled && dragging() ? interactiveStepFactor : 1.0f; }

int InteractiveFrames::pixelReduction() const { return enabled && dragging() ? reduction : 1; }

void InteractiveFrames::recordDragFrame(double milliseconds)
{
    if (milliseconds > slowDragFrameMs && reduction < largestPixelReduction) {
        ++reduction;
    } else if (reduction > interactivePixelReduction) {
        // Going from 3 back to 2 means 9/4 the pixels, so the frame must take under about 11.9 ms
        // (0.8 * 33.3 / 2.25).
        const double morePixels = double(reduction * reduction) / double((reduction - 1) * (reduction - 1));
        if (milliseconds * morePixels < shrinkShare * slowDragFrameMs)
            --reduction;
    }
}
