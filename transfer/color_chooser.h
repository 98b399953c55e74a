// The colour chooser of the transfer-function window: a hue wheel with a grey centre set on
// the "Midpoint" bar, and a preview square of the chosen colour. Positions are in the
// transfer-function window's units (origin at its lower-left corner).
#pragma once

#include "core/color.h"

class ColorChooser {
public:
    ColorChooser(float radius, float centerX, float centerY);

    void drawColorChooser() const;
    void drawMidpointBar() const;
    bool containsWheel(float x, float y) const;
    void pickWheelColor(float x, float y);
    bool containsMidpointBar(float x, float y) const;
    void setMidpointFromBar(float y);
    void setChosenColor(float r, float g, float b);

    float radius;
    float centerX, centerY;
    Color chosenColor;
    Color midpointColor;
    float barX = 0.25f, barY = 0.2f;
    float barWidth = 0.15f, barHeight = 1.0f;
};

// The current chooser, replaced by every volume load (see render/render_objects.h).
extern ColorChooser* currentColorChooser;
