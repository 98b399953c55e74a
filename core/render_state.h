// RenderState: the process-wide settings that the panel's controls edit in place and that
// the drawing code reads. One instance for the whole run; controls keep pointers into it,
// so it never moves. Owns no behaviour: the panel's actions live in control_actions.h.
#pragma once

#include "core/modes.h"

#include <string>

constexpr int optionsFileNameCapacity = 1024;
// The two clip fractions of one axis together cut at most this much, so a slab always remains.
constexpr float maxClipSum = 0.999f;

struct RenderState {
    Modi modi = Modi::slicing;
    int sliceDirection = 0;   // 0 X, 1 Y, 2 Z
    int sliceNumber = 1;      // 1-based slice shown
    int sliceCountX = 0, sliceCountY = 0, sliceCountZ = 0;
    float slicePosition = 0.0f;   // texture coordinate of the slice along sliceDirection
    std::string sliceLabelX, sliceLabelY, sliceLabelZ;
    int applytransfer = 0;
    int showTransferFunction = 0;
    int interpolation = 0;            // 0 trilinear, 1 nearest neighbour
    float* lightRotation = nullptr;   // 16 floats, column-major; allocated by buildControlPanel
    float specularExponent = 1.0f;
    float* cameraRotation = nullptr;   // 16 floats, column-major
    float zoom = 1.0f;
    float* cameraTranslation = nullptr;   // 2 floats
    StepMode stepmode = StepMode::fixed;
    float stepSize = 0.005f;              // "dz"
    RenderMode rendermode = RenderMode::compositing;
    float isoValue = 0.0f;
    float clipXMinus = 0.0f, clipYMinus = 0.0f, clipZMinus = 0.0f;
    float clipXPlus = 0.0f, clipYPlus = 0.0f, clipZPlus = 0.0f;
    char optionsFileName[optionsFileNameCapacity] = "options.xml";
    int showAxis = 0;
    int lighting = 0;
    int postprocessing = 0;
    bool dataLoaded = false;
    std::string statusText = "no data file specified";
};

extern RenderState renderState;
