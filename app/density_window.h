// Window and level of the slice, X-ray and MIP views (with "-viewcontrols on"): the densities
// from low to high spread over black to white, lower ones black, higher ones white. Plain
// arithmetic of the right drag and of the text shown while it lasts; view_controls.cpp sends
// the window to the shader, which maps each density before the transfer function.
#pragma once

#include "volume/ini_file.h"

#include <string>

struct DensityWindow {
    float low = 0.0f;   // the default window shows every density as it is
    float high = 1.0f;
    float width() const { return high - low; }
    float level() const { return 0.5f * (low + high); }
};

// The window after a drag of (dx, dy) pixels from the press (y downwards), densityPerPixel a
// pixel: to the right widens it, upwards raises its level. It never gets narrower than one
// stored step.
constexpr float defaultWindowDragScale = 1.0f / 512.0f;
// The drag's density per pixel in a view viewWidth pixels wide: a scan's window goes across the
// scan's whole range (the values' span where it keeps them, else its initial window) in one
// view width; a volume keeps the fixed step.
float windowDragScale(const ScanFacts& scan, double valueSpan, int viewWidth);
DensityWindow draggedWindow(const DensityWindow& press, float dx, float dy, float densityPerPixel = defaultWindowDragScale);

// "Window 4095 at level 2048" in stored values (0..4095), followed by the scan's own values
// ("scan 3399 at 675.5") where the converter's window is known.
std::string windowText(const DensityWindow& window, const ScanFacts& scan);

// A density (0..1) as the stored value (0..4095) and as the scan's value.
int storedValue(float density);
double scanValue(float density, const ScanFacts& scan);
// A number with up to five significant digits: "675.5", "-1024".
std::string shortNumber(double value);
