// Index of this file:
// [SECTION] Modi
// [SECTION] Slicing
// [SECTION] Light and colour chooser
// [SECTION] Rendering
// [SECTION] Clipping
// [SECTION] Files
// [SECTION] The action table
// [SECTION] The load's panel steps

#include "panel/control_actions.h"

#include "core/render_context.h"
#include "core/render_state.h"
#include "core/still_frames.h"
#include "core/window_state.h"
#include "panel/control_ids.h"
#include "panel/control_panel.h"
#include "scene/scene.h"
#include "scene/scene_rules.h"
#include "transfer/color_chooser.h"

#include <GL/freeglut.h>

#include <string>

// Both members start empty, and calling an empty std::function throws, so each use in this file
// tests the member first.
ShellActions shellActions;

namespace {

// Null-tolerant widget operations: the actions never depend on the panel having been built.
void enable(Control* control)
{
    if (control)
        control->enable();
}

void disable(Control* control)
{
    if (control)
        control->disable();
}

void open(Rollout* rollout)
{
    if (rollout)
        rollout->open();
}

void close(Rollout* rollout)
{
    if (rollout)
        rollout->close();
}

// The main window's redisplay; the panel does not link the application shell.
void requestMainRedisplay()
{
    // Comes before the window test, so the still frames restart even when there is no main window
    // yet.
    stillFrames.restart();
    if (windowState.mainWindow == 0)
        return;
    // glutPostRedisplay marks GLUT's current window, which may be the panel's when a control
    // fires, so the main window is made current first.
    glutSetWindow(windowState.mainWindow);
    glutPostRedisplay();
}

// The panel's controls are bound to the viewer's scene's settings: they wrote the value, the
// action hands it to the scene.
Scene& scene() { return defaultScene(); }
// The same settings object the scene's operations work on. A control has already written its new
// value here by the time its action runs, so actions read their arguments from it.
RenderState& live() { return defaultScene().settings; }

// Returns a reference to the stored label, not a copy. Direction 0 is X and 1 is Y; every other
// value falls through to Z.
const std::string& sliceCaptionFor(int direction)
{
    if (direction == 0)
        return panelControls.sliceLabelX;
    if (direction == 1)
        return panelControls.sliceLabelY;
    return panelControls.sliceLabelZ;
}

// Has to run again after either the direction or the label texts change, since the caption widget
// is given its text only here.
void showSliceCaption()
{
    if (panelControls.sliceCaption)
        panelControls.sliceCaption->setText(sliceCaptionFor(live().sliceDirection));
}

// [SECTION] Modi --------------------------------------------------------------------------

void enterSlicingMode()
{
    // The five rollouts closed here sit inside the volume rendering options panel, which is
    // disabled as a whole. Slicing needs none of them.
    PanelControls& c = panelControls;
    enable(c.slicingRollout);
    open(c.slicingRollout);
    disable(c.volumeRenderingOptionsPanel);
    close(c.lightSourceRollout);
    close(c.cameraRollout);
    close(c.saveRollout);
    close(c.renderingRollout);
    close(c.clippingRollout);
}

// The counterpart of enterSlicingMode: slicing is folded away and disabled, then the options panel
// and its parts are enabled. Rollouts that slicing mode closed stay closed until the user opens
// them.
void enterVolumeRenderingMode()
{
    PanelControls& c = panelControls;
    close(c.slicingRollout);
    disable(c.slicingRollout);
    enable(c.volumeRenderingOptionsPanel);
    enable(c.lightDirection);
    enable(c.ambientPanel);
    enable(c.diffusePanel);
    enable(c.specularPanel);
    enable(c.zoom);
    enable(c.cameraRotation);
    enable(c.translation);
    enable(c.fileNameField);
    enable(c.saveButton);
    enable(c.stepModePanel);
    // Follows the enabling of the step mode panel, so that the spinner ends up disabled while the
    // steps are adaptive, the same rule stepModeChanged applies.
    if (live().stepmode == StepMode::adaptive)
        disable(c.stepSizeSpinner);
    enable(c.interpolationPanel);
    enable(c.methodsPanel);
    disable(c.isoValueSpinner);
    enable(c.clipXPanel);
    enable(c.clipYPanel);
    enable(c.clipZPanel);
}

// The radio group has already written the mode, so it is read back to choose the widget set and
// then handed to the scene. Any mode other than slicing gets the volume rendering widgets.
void modiChanged()
{
    if (live().modi == Modi::slicing)
        enterSlicingMode();
    else
        enterVolumeRenderingMode();
    scene().setModi(live().modi);
}

// [SECTION] Slicing -----------------------------------------------------------------------

void sliceNumberChanged()
{
    // The caption is set again only when the scene reports true for the chosen number; otherwise
    // the text stays as it is.
    if (scene().chooseSlice(live().sliceNumber))
        showSliceCaption();
}

// [SECTION] Light and colour chooser ------------------------------------------------------

float byteToUnit(uint8_t byte) { return static_cast<float>(byte / 255.0); }

// Copies the chooser's colour into one of the three light colours. Without a chooser the light
// keeps its colour.
void takeFromColorChooser(LightColor which)
{
    if (!currentColorChooser)
        return;
    const Color& chosen = currentColorChooser->chosenColor;
    // The chooser holds bytes, the light takes fractions: 255 becomes 1.0 and 51 becomes 0.2.
    scene().setLightColor(which, byteToUnit(chosen.r), byteToUnit(chosen.g), byteToUnit(chosen.b));
}

// The reverse of takeFromColorChooser: the light's colour goes into the chooser. It needs both a
// chooser and a light object, and does nothing when either is absent.
void showInColorChooser(LightColor which)
{
    if (!currentColorChooser || !scene().objects.light)
        return;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    scene().lightColor(which, r, g, b);
    currentColorChooser->setChosenColor(r, g, b);
}

// [SECTION] Rendering ---------------------------------------------------------------------

void stepModeChanged()
{
    // A fixed step is the only mode in which the user's step size is editable.
    if (live().stepmode != StepMode::adaptive)
        enable(panelControls.stepSizeSpinner);
    else
        disable(panelControls.stepSizeSpinner);
    scene().setStepMode(live().stepmode);
}

// The iso value belongs to the first hit method, so its spinner is enabled for that method alone.
void methodChanged()
{
    scene().setMethod(live().rendermode);
    if (live().rendermode == RenderMode::firstHit)
        enable(panelControls.isoValueSpinner);
    else
        disable(panelControls.isoValueSpinner);
}

// [SECTION] Clipping ----------------------------------------------------------------------

struct ClipAxis {
    // Pointers to members rather than to spinners: the table can be constant and exist before the
    // panel is built, because the spinner is looked up in panelControls at each use.
    Spinner* PanelControls::*minusSpinner;
    Spinner* PanelControls::*plusSpinner;
    ClipPlane minus;
    ClipPlane plus;
};

// Ordered X, Y, Z; runAction picks the rows by the numbers 0, 1 and 2, so the order must not
// change.
const ClipAxis clipAxes[3] = {
    {&PanelControls::clipXMinus, &PanelControls::clipXPlus, ClipPlane::xMinus, ClipPlane::xPlus},
    {&PanelControls::clipYMinus, &PanelControls::clipYPlus, ClipPlane::yMinus, ClipPlane::yPlus},
    {&PanelControls::clipZMinus, &PanelControls::clipZPlus, ClipPlane::zMinus, ClipPlane::zPlus},
};

// Both spinners of the axis, whichever changed: the two cuts never meet.
void clipChanged(const ClipAxis& axis)
{
    scene().markEntryExitDirty();   // the spinner wrote the value
    // The limits cross over: the minus spinner's upper limit comes from the plus cut, and the plus
    // spinner's from the minus cut. Moving one cut therefore changes how far its partner may go,
    // and both are refreshed on each call.
    if (Spinner* minus = panelControls.*axis.minusSpinner)
        minus->setFloatLimits(0.0f, clipUpperLimit(scene().clip(axis.plus)));
    if (Spinner* plus = panelControls.*axis.plusSpinner)
        plus->setFloatLimits(0.0f, clipUpperLimit(scene().clip(axis.minus)));
}

// Puts a cut back to 0 and gives the spinner its full range again, undoing the narrower limit that
// clipChanged may have set from the partner's old value.
void resetClipSpinner(Spinner* spinner)
{
    if (!spinner)
        return;
    spinner->setFloatValue(0.0f);
    spinner->setFloatLimits(0.0f, 1.0f);
}

}   // namespace

// [SECTION] Files -------------------------------------------------------------------------

bool loadChosenOptions(const std::string& name)
{
    // When the scene refuses the file, the browser stays open and the spinner limits are
    // untouched.
    if (!scene().applyOptions(name))
        return false;
    close(panelControls.fileBrowserRollout);
    // The loaded cuts re-limit their partners, as if typed.
    for (const ClipAxis& axis : clipAxes)
        clipChanged(axis);
    return true;
}

namespace {

// Sorts the chosen name by its kind. Volumes and scans go to the application shell, which does the
// loading; options files are applied to the scene directly.
void fileChosen()
{
    if (!panelControls.fileBrowser)
        return;
    const std::string name = panelControls.fileBrowser->chosenFile();
    switch (fileKindOf(name)) {
    case FileKind::Volume:
    case FileKind::Scan:
        // A failed load leaves the panel as it was, so the user can choose again.
        if (shellActions.loadVolume && shellActions.loadVolume(name))
            close(panelControls.fileBrowserRollout);
        break;
    case FileKind::Options:
        loadChosenOptions(name);
        break;
    case FileKind::Other:
        // Only the message: the volume on screen stays loaded, and its options can be saved.
        scene().statusText = wrongFileTypeText;
        break;
    }
}

void saveOptionsPressed()
{
    // Prefers what the edit field shows now. Without the widget, the name comes from the buffer
    // the field is bound to.
    const std::string name = panelControls.fileNameField ? panelControls.fileNameField->text()
                                                         : std::string(panelControls.optionsFileName);
    // A failed save leaves the rollout open, so the name can be corrected and saved again.
    if (scene().saveOptions(name))
        close(panelControls.saveRollout);
}

// [SECTION] The action table --------------------------------------------------------------

void runAction(int id)
{
    // Maps a control's id to the scene operation that makes its new value take effect. The value
    // itself is not passed in: it is read from the live settings. Cases that also touch widgets
    // call a helper above, the others call the scene directly. A new id needs a case here, or its
    // control falls into the default and changes nothing but the stored value.
    RenderState& s = live();
    switch (id) {
    case control::modi:
        modiChanged();
        break;
    case control::sliceDirection:
        scene().chooseSliceDirection(s.sliceDirection);
        showSliceCaption();
        break;
    case control::sliceNumber:
        sliceNumberChanged();
        break;
    case control::specularExponent:
        scene().setSpecularExponent(s.specularExponent);
        break;
    case control::lightDirection:
        scene().setLightOrientation(s.lightRotation);
        break;
    case control::showTransferFunction:
        scene().setShowTransferFunction(s.showTransferFunction == 1);
        break;
    case control::fileBrowser:
        fileChosen();
        break;
    case control::takeAmbient:
        takeFromColorChooser(LightColor::Ambient);
        break;
    case control::showAmbient:
        showInColorChooser(LightColor::Ambient);
        break;
    case control::takeDiffuse:
        takeFromColorChooser(LightColor::Diffuse);
        break;
    case control::showDiffuse:
        showInColorChooser(LightColor::Diffuse);
        break;
    case control::takeSpecular:
        takeFromColorChooser(LightColor::Specular);
        break;
    case control::showSpecular:
        showInColorChooser(LightColor::Specular);
        break;
    case control::zoom:
        scene().setZoom(s.zoom);
        break;
    case control::cameraRotation:
        scene().setCameraRotation(s.cameraRotation);
        break;
    case control::saveOptions:
        saveOptionsPressed();
        break;
    case control::stepMode:
        stepModeChanged();
        break;
    case control::stepSize:
        scene().setStepSize(s.stepSize);
        break;
    case control::interpolation:
        scene().setInterpolation(s.interpolation);
        break;
    case control::screenshot:
        if (shellActions.saveScreenshot)
            shellActions.saveScreenshot();
        break;
    case control::showAxis:
        scene().setShowAxis(s.showAxis != 0);
        break;
    case control::method:
        methodChanged();
        break;
    case control::translation:
        scene().setTranslation(s.cameraTranslation[0], s.cameraTranslation[1]);
        break;
    case control::isoValue:
        scene().setIsoValue(s.isoValue);
        break;
    // Either end of an axis leads to the same call, since both spinners have to be limited again.
    case control::clipXMinus:
    case control::clipXPlus:
        clipChanged(clipAxes[0]);
        break;
    case control::clipYMinus:
    case control::clipYPlus:
        clipChanged(clipAxes[1]);
        break;
    case control::clipZMinus:
    case control::clipZPlus:
        clipChanged(clipAxes[2]);
        break;
    case control::lighting:
        scene().setLighting(s.lighting != 0);
        break;
    case control::applyTransfer:
        scene().setApplyTransfer(s.applytransfer != 0);
        break;
    case control::postprocessing:
        scene().setPostprocessing(s.postprocessing == 1);
        break;
    default:
        break;   // unused ids and the "Filename: " field
    }
}

}   // namespace

void redisplayAfterChange()
{
    // Scene operations may have adjusted values the controls are bound to, so the live variables
    // are synchronised before the panel is drawn again.
    requestMainRedisplay();
    panelWindow.syncLiveVariables();
    panelWindow.postRedisplay();
}

void controlCallback(int id)
{
    // The action goes first: the synchronisation and redraw that follow then show its result. This
    // also runs for ids without a case, so each event of a control ends in a redraw.
    runAction(id);
    redisplayAfterChange();
}

// [SECTION] The load's panel steps --------------------------------------------------------

void refreshSliceControls()
{
    RenderState& s = live();
    PanelControls& c = panelControls;
    // The three labels are rewritten from the new slice counts before the caption is shown,
    // because showSliceCaption only passes on the stored text.
    c.sliceLabelX = sliceCaptionText('X', s.sliceCountX);
    c.sliceLabelY = sliceCaptionText('Y', s.sliceCountY);
    c.sliceLabelZ = sliceCaptionText('Z', s.sliceCountZ);
    showSliceCaption();
    // The number and position of the old volume may lie outside the new one: re-check them
    // as "Nr.:" does, so the spinner and the view show the same slice of the new volume.
    defaultScene().loadSteps().refreshSliceControls();
    // Cuts made for the old volume do not carry over: all six return to 0 with the range 0 to 1.
    for (Spinner* spinner : {c.clipXMinus, c.clipXPlus, c.clipYMinus, c.clipYPlus, c.clipZMinus, c.clipZPlus})
        resetClipSpinner(spinner);
    panelWindow.postRedisplay();
}

void markLoaded(const std::string& path)
{
    PanelControls& c = panelControls;
    // The scene's own step of the same name runs first; the rest only unlocks widgets. The mode,
    // transfer function, interpolation and slicing controls enabled here are the ones
    // buildControlPanel leaves disabled.
    defaultScene().loadSteps().markLoaded(path);
    enable(c.modiPanel);
    close(c.fileBrowserRollout);
    open(c.slicingRollout);
    enable(c.slicingRollout);
    enable(c.transferFunctionPanel);
    enable(c.interpolationPanel);
    panelWindow.syncLiveVariables();
    panelWindow.postRedisplay();
}

void reportLoadFailure(const std::string& reason)
{
    // Redraws the panel only. No widget is enabled or closed, so the browser stays ready for
    // another choice.
    scene().statusText = loadFailureText(reason);
    panelWindow.postRedisplay();
}
