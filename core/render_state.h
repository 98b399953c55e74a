// RenderState: the process-wide settings that the panel's controls edit in place and that
// the drawing code reads. One instance for the whole run; controls keep pointers into it,
// so it never moves. Owns no behaviour: the panel's actions live in control_actions.h.
#pragma once

#include "core/modes.h"

#include <array>
#include <string>

// A 4 x 4 matrix, column-major, as GL takes it.
using Matrix4 = std::array<float, 16>;
inline constexpr Matrix4 identityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The two clip fractions of one axis together cut at most this much, so a slab always remains.
constexpr float maxClipSum = 0.999f;

struct RenderState {
    Modi modi = Modi::slicing;
    int sliceDirection = 0;   // 0 X, 1 Y, 2 Z
    int sliceNumber = 1;      // 1-based slice shown
    int sliceCountX = 0, sliceCountY = 0, sliceCountZ = 0;
    float slicePosition = 0.0f;   // texture coordinate of the slice along sliceDirection
    int applytransfer = 0;
    int showTransferFunction = 0;
    // "Show TF + ColorChooser" as it last fired (or as the load found it): the edge pass's quad
    // follows it, where switching to slicing unchecks the box alone.
    bool edgeQuadBesideTransferWindow = false;
    int interpolation = 0;            // 0 trilinear, 1 nearest neighbour
    Matrix4 lightRotation = identityMatrix;
    float specularExponent = 1.0f;
    Matrix4 cameraRotation = identityMatrix;
    float zoom = 1.0f;         // the "Zoom" control's, which passes through the centre
    float cameraZoom = 1.0f;   // the camera's: the control's at a load, then the nearest allowed
    std::array<float, 2> cameraTranslation = {0.0f, 0.0f};
    StepMode stepmode = StepMode::fixed;
    float stepSize = 0.005f;              // "dz"
    RenderMode rendermode = RenderMode::compositing;
    float isoValue = 0.0f;
    float clipXMinus = 0.0f, clipYMinus = 0.0f, clipZMinus = 0.0f;
    float clipXPlus = 0.0f, clipYPlus = 0.0f, clipZPlus = 0.0f;
    int showAxis = 0;
    int lighting = 0;
    int postprocessing = 0;
    bool dataLoaded = false;
};

extern RenderState renderState;
