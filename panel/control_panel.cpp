/*
 * Builds the control panel's widgets and binds them to the render settings. buildControlPanel
 * creates the window, then calls one builder per group; each stores the widgets that actions need
 * later in panelControls and passes along a control id and the setting's address. When a control
 * fires, it has written its setting and reports its id to the callback given at creation. The
 * widgets start largely disabled, and loading a volume or changing the mode unlocks them.
 */
#include "panel/control_panel.h"

#include "core/render_state.h"
#include "core/window_state.h"
#include "panel/arcball.h"
#include "panel/control_ids.h"

#include <GL/freeglut.h>

// Shared with the actions, which enable, close and limit the widgets through these pointers and
// test them for null in case the panel was not built.
PanelControls panelControls;
// Has to be filled before buildControlPanel, which reads the four handlers when it registers them.
MainWindowCallbacks mainWindowCallbacks;

namespace {

// For settings with a fixed starting range. The returned spinner lets the caller set its speed or
// keep it for later limit changes.
Spinner* addClampedSpinner(Control* parent, const char* label, int id, float* live, float low, float high)
{
    Spinner* spinner = parent->add<Spinner>(label, id, live);
    spinner->setFloatLimits(low, high);
    return spinner;
}

// The order of the labels matters: a button's position stands for the value stored in the bound
// setting. X-Direction comes first because sliceCaptionFor takes 0 as X.
void addRadioButtons(RadioGroup* group, std::initializer_list<const char*> labels)
{
    for (const char* label : labels)
        group->addButton(label);
}

void buildModeControls(PanelControls& c, RenderState& s)
{
    c.modiPanel = panelWindow.add<Panel>("Modi");
    addRadioButtons(c.modiPanel->add<RadioGroup>(control::modi, &s.modi), {"Slicing", "Volume Rendering"});

    c.slicingRollout = panelWindow.add<Rollout>("Slicing", true);
    addRadioButtons(c.slicingRollout->add<RadioGroup>(control::sliceDirection, &s.sliceDirection),
        {"X-Direction", "Y-Direction", "Z-Direction"});
    c.slicingRollout->add<Separator>();
    // Placeholder texts until a load; refreshSliceControls then replaces all three with captions
    // made from the slice counts.
    c.sliceLabelX += "Choose X-Slice [no data loaded]";
    c.sliceLabelY += "Choose Y-Slice [no data loaded]";
    c.sliceLabelZ += "Choose Z-Slice [no data loaded]";
    // Starts with the X label; showSliceCaption later swaps in the one for the chosen direction.
    c.sliceCaption = c.slicingRollout->add<StaticText>(c.sliceLabelX);
    // Gets no limits here, since the slice count is unknown before a load. A typed number goes
    // through the scene's chooseSlice instead.
    c.sliceSpinner = c.slicingRollout->add<Spinner>("Nr.:", control::sliceNumber, &s.sliceNumber);
    c.sliceSpinner->setSpeed(0.3f);
    c.slicingRollout->add<Separator>();
    c.slicingRollout->add<Checkbox>("Apply Transfer function", control::applyTransfer, &s.applytransfer);

    c.transferFunctionPanel = panelWindow.add<Panel>("Transfer Function");
    c.transferFunctionPanel->add<Checkbox>("Show TF + ColorChooser", control::showTransferFunction, &s.showTransferFunction);

    c.interpolationPanel = panelWindow.add<Panel>("Interpolation");
    addRadioButtons(
        c.interpolationPanel->add<RadioGroup>(control::interpolation, &s.interpolation), {"Trilinear", "Nearest Neighbour"});
}

// Neither button is bound to a setting: they only report their ids, and the action moves the
// colour between chooser and light. The panel is returned so that a caller can add to it, as the
// specular one does with its exponent.
Panel* addLightColourPanel(Rollout* parent, const char* label, int takeId, int showId)
{
    Panel* panel = parent->add<Panel>(label);
    panel->add<Button>("Take from ColorChooser", takeId);
    panel->add<Button>("Show in ColorChooser", showId);
    return panel;
}

// Expects the options panel to exist already, as do the other builders that add a rollout to it.
void buildLightControls(PanelControls& c, RenderState& s)
{
    c.lightSourceRollout = c.volumeRenderingOptionsPanel->add<Rollout>("Light Source", false);
    c.lightDirection = c.lightSourceRollout->add<Rotation>("Direction", control::lightDirection, s.lightRotation.data());
    c.ambientPanel = addLightColourPanel(c.lightSourceRollout, "Ambient Light", control::takeAmbient, control::showAmbient);
    c.diffusePanel = addLightColourPanel(c.lightSourceRollout, "Diffuse Light", control::takeDiffuse, control::showDiffuse);
    c.specularPanel = addLightColourPanel(c.lightSourceRollout, "Specular Light", control::takeSpecular, control::showSpecular);
    c.specularPanel->add<Spinner>("Exp.", control::specularExponent, &s.specularExponent);
}

void buildCameraControls(PanelControls& c, RenderState& s)
{
    c.cameraRollout = c.volumeRenderingOptionsPanel->add<Rollout>("Camera", true);
    c.cameraRotation = c.cameraRollout->add<Rotation>("Rotation", control::cameraRotation, s.cameraRotation.data());
    c.cameraRollout->add<Column>();
    c.zoom = c.cameraRollout->add<Translation>("Zoom", control::zoom, Translation::Z, &s.zoom);
    c.zoom->setSpeed(0.005f);
    c.cameraRollout->add<Column>();
    // One control for two settings: it is given the start of the translation array, and its action
    // reads elements 0 and 1. Zoom is a separate control with a single float.
    c.translation =
        c.cameraRollout->add<Translation>("Translation", control::translation, Translation::XY, s.cameraTranslation.data());
    c.translation->setSpeed(0.005f);
    c.cameraRollout->close();
}

void buildRenderingControls(PanelControls& c, RenderState& s)
{
    c.renderingRollout = c.volumeRenderingOptionsPanel->add<Rollout>("Rendering", true);
    c.stepModePanel = c.renderingRollout->add<Panel>("Step-Mode");
    addRadioButtons(c.stepModePanel->add<RadioGroup>(control::stepMode, &s.stepmode), {"adaptiv", "fix"});
    // The lower limit stays above zero, because a step of zero would never advance along a ray.
    c.stepSizeSpinner = addClampedSpinner(c.stepModePanel, "Step-Size", control::stepSize, &s.stepSize, 0.0001f, 1.0f);
    c.stepSizeSpinner->setSpeed(0.2f);
    // Disabled at first; stepModeChanged enables it once a fixed step is chosen.
    c.stepSizeSpinner->disable();
    c.renderingRollout->close();
    c.methodsPanel = c.renderingRollout->add<Panel>("Methods");
    addRadioButtons(
        c.methodsPanel->add<RadioGroup>(control::method, &s.rendermode), {"Compositing", "X-Ray", "MIP", "First Hit"});
    // The iso value runs over 0 to 1, and methodChanged decides when this spinner can be used.
    c.isoValueSpinner = addClampedSpinner(c.methodsPanel, "ISO-Value", control::isoValue, &s.isoValue, 0.0f, 1.0f);
}

// All six cuts start with the full range 0 to 1. That range is only the beginning: clipChanged
// narrows a spinner by its partner's value, and resetClipSpinner restores it after a load.
void buildClippingControls(PanelControls& c, RenderState& s)
{
    c.clippingRollout = c.volumeRenderingOptionsPanel->add<Rollout>("Clipping", true);
    c.clipXPanel = c.clippingRollout->add<Panel>("X");
    c.clipXMinus = addClampedSpinner(c.clipXPanel, "Value X-:", control::clipXMinus, &s.clipXMinus, 0.0f, 1.0f);
    c.clipXPlus = addClampedSpinner(c.clipXPanel, "Value X+: ", control::clipXPlus, &s.clipXPlus, 0.0f, 1.0f);
    c.clipYPanel = c.clippingRollout->add<Panel>("Y");
    c.clipYMinus = addClampedSpinner(c.clipYPanel, "Value Y-: ", control::clipYMinus, &s.clipYMinus, 0.0f, 1.0f);
    c.clipYPlus = addClampedSpinner(c.clipYPanel, "Value Y+: ", control::clipYPlus, &s.clipYPlus, 0.0f, 1.0f);
    c.clipZPanel = c.clippingRollout->add<Panel>("Z");
    c.clipZMinus = addClampedSpinner(c.clipZPanel, "Value Z-:", control::clipZMinus, &s.clipZMinus, 0.0f, 1.0f);
    c.clipZPlus = addClampedSpinner(c.clipZPanel, "Value Z+: ", control::clipZPlus, &s.clipZPlus, 0.0f, 1.0f);
    c.clippingRollout->close();
}

void buildSaveControls(PanelControls& c, RenderState& s)
{
    c.saveRollout = c.volumeRenderingOptionsPanel->add<Rollout>("Save", true);
    // The field is bound to the buffer in panelControls and told its capacity, so the buffer has
    // to last as long as the panel. Its id has no action of its own: typing a name saves nothing
    // until "Save Options" is pressed.
    c.fileNameField =
        c.saveRollout->add<EditText>("Filename: ", control::optionsFileName, c.optionsFileName, optionsFileNameCapacity);
    c.fileNameField->setText("options.xml");
    c.saveButton = c.saveRollout->add<Button>("Save Options", control::saveOptions);
    c.fileNameField->setWidth(180);
    c.saveRollout->close();

    // These checkboxes sit directly in the options panel rather than in a rollout, so closing the
    // rollouts does not hide them.
    Panel* additional = c.volumeRenderingOptionsPanel->add<Panel>("Additional Options");
    additional->add<Checkbox>("Show axis", control::showAxis, &s.showAxis);
    additional->add<Checkbox>("Enable Lighting (only Compositing)", control::lighting, &s.lighting);
    additional->add<Checkbox>("Enable Postprocessing", control::postprocessing, &s.postprocessing);
}

void buildVolumeRenderingControls(PanelControls& c, RenderState& s)
{
    // Must come before the builders below, since each of them adds its rollout to this panel.
    c.volumeRenderingOptionsPanel = panelWindow.add<Panel>("Volume Rendering Options");
    // Stays disabled until enterVolumeRenderingMode enables it; enterSlicingMode disables it
    // again.
    c.volumeRenderingOptionsPanel->disable();
    buildLightControls(c, s);
    buildCameraControls(c, s);
    buildRenderingControls(c, s);
    buildClippingControls(c, s);
    buildSaveControls(c, s);
}

void buildFileControls(PanelControls& c)
{
    c.fileBrowserRollout = panelWindow.add<Rollout>("File Browser", true);
    c.fileBrowserRollout->add<StaticText>("Volume data files (.dat) and");
    c.fileBrowserRollout->add<StaticText>("options files (.xml) can be loaded.");
    // Only reports that a file was chosen; the action then asks this widget for the name, so the
    // pointer is kept.
    c.fileBrowser = c.fileBrowserRollout->add<FileBrowser>("", control::fileBrowser);
    // Added to the window itself, outside the panels and rollouts that are disabled before a load.
    panelWindow.add<Button>("Screenshot", control::screenshot);
}

}   // namespace

void buildControlPanel(ControlCallback callback)
{
    // The controls are given addresses inside this object, so it must outlive the panel.
    RenderState& s = renderState;
    panelWindow.registerMainWindowCallbacks(mainWindowCallbacks.keyboard, mainWindowCallbacks.special,
        mainWindowCallbacks.mouse, mainWindowCallbacks.reshape);
    // The main window has to exist by now, since its id is passed on here and made current again
    // at the end.
    panelWindow.create(windowState.mainWindow, callback);

    PanelControls& c = panelControls;
    buildModeControls(c, s);
    buildVolumeRenderingControls(c, s);
    buildFileControls(c);

    // Until a volume is loaded only the file browser and "Screenshot" can be used.
    c.slicingRollout->close();
    // refreshSliceControls and markLoaded work on the widgets disabled here, so one added to this
    // list needs its enable there.
    c.slicingRollout->disable();
    c.transferFunctionPanel->disable();
    c.interpolationPanel->disable();
    c.modiPanel->disable();
    // Creating a GLUT window makes it the current one, so the main window is selected again for
    // the GL and GLUT calls that follow.
    glutSetWindow(windowState.mainWindow);
}
