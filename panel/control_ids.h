// The ids with which the panel's controls report to controlCallback: one name per control,
// used by the panel that builds them, the actions that answer them and the view controls
// that fire the camera's. The numbers are fixed: ids 4 to 12, 29 and 36 are not used.
#pragma once

namespace control {

enum Id : int {
    modi = 1,
    sliceDirection = 2,
    sliceNumber = 3,
    specularExponent = 13,
    lightDirection = 14,
    showTransferFunction = 15,
    fileBrowser = 16,
    takeAmbient = 17,
    showAmbient = 18,
    takeDiffuse = 19,
    showDiffuse = 20,
    takeSpecular = 21,
    showSpecular = 22,
    zoom = 23,
    cameraRotation = 24,
    optionsFileName = 25,
    saveOptions = 26,
    stepMode = 27,
    stepSize = 28,
    interpolation = 30,
    screenshot = 31,
    showAxis = 32,
    method = 33,
    translation = 34,
    isoValue = 35,
    clipXMinus = 37,
    clipYMinus = 38,
    clipZMinus = 39,
    clipXPlus = 40,
    clipYPlus = 41,
    clipZPlus = 42,
    lighting = 43,
    applyTransfer = 44,
    postprocessing = 45,
};

}   // namespace control
