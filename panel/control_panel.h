// The control panel: every control in its fixed order and nesting, bound to the RenderState
// fields, and the references to the controls that the actions and the load change later.
#pragma once

#include "panel/widgets.h"

#include <string>

constexpr int optionsFileNameCapacity = 1024;

struct PanelControls {
    // What the panel's texts show: the slice captions of each direction and the options file
    // name being typed.
    std::string sliceLabelX, sliceLabelY, sliceLabelZ;
    char optionsFileName[optionsFileNameCapacity] = "options.xml";

    Panel* modiPanel = nullptr;
    Rollout* slicingRollout = nullptr;
    StaticText* sliceCaption = nullptr;
    Spinner* sliceSpinner = nullptr;
    Panel* transferFunctionPanel = nullptr;
    Panel* interpolationPanel = nullptr;
    Panel* volumeRenderingOptionsPanel = nullptr;
    Rollout* lightSourceRollout = nullptr;
    Rotation* lightDirection = nullptr;
    Panel* ambientPanel = nullptr;
    Panel* diffusePanel = nullptr;
    Panel* specularPanel = nullptr;
    Rollout* cameraRollout = nullptr;
    Rotation* cameraRotation = nullptr;
    Translation* zoom = nullptr;
    Translation* translation = nullptr;
    Rollout* renderingRollout = nullptr;
    Panel* stepModePanel = nullptr;
    Spinner* stepSizeSpinner = nullptr;
    Panel* methodsPanel = nullptr;
    Spinner* isoValueSpinner = nullptr;
    Rollout* clippingRollout = nullptr;
    Panel* clipXPanel = nullptr;
    Panel* clipYPanel = nullptr;
    Panel* clipZPanel = nullptr;
    Spinner* clipXMinus = nullptr;
    Spinner* clipXPlus = nullptr;
    Spinner* clipYMinus = nullptr;
    Spinner* clipYPlus = nullptr;
    Spinner* clipZMinus = nullptr;
    Spinner* clipZPlus = nullptr;
    Rollout* saveRollout = nullptr;
    EditText* fileNameField = nullptr;
    Button* saveButton = nullptr;
    Rollout* fileBrowserRollout = nullptr;
    FileBrowser* fileBrowser = nullptr;
};

extern PanelControls panelControls;

// The main window's own handlers, which the panel passes its events on to. The application
// shell sits above the panel, so it fills these in before buildControlPanel.
struct MainWindowCallbacks {
    void (*keyboard)(unsigned char key, int x, int y) = nullptr;
    void (*special)(int key, int x, int y) = nullptr;
    void (*mouse)(int button, int state, int x, int y) = nullptr;
    void (*reshape)(int width, int height) = nullptr;
};
extern MainWindowCallbacks mainWindowCallbacks;

// Every control reports its id to callback (the actions' controlCallback).
void buildControlPanel(ControlCallback callback);
