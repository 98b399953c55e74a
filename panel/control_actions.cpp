#include "panel/control_actions.h"

#include "core/render_state.h"
#include "core/window_state.h"
#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "options/options_file.h"
#include "panel/control_panel.h"
#include "panel/panel_rules.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"
#include "render/render_objects.h"
#include "transfer/color_chooser.h"
#include "transfer/transfer_function_editor.h"
#include "volume/data_set.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

void (*screenshotAction)() = nullptr;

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

void markEntryExitDirty()
{
    if (currentRayCaster)
        currentRayCaster->entryExitDirty = true;
}

// The main window's redisplay; the panel does not link the application shell.
void requestMainRedisplay()
{
    if (windowState.mainWindow == 0)
        return;
    glutSetWindow(windowState.mainWindow);
    glutPostRedisplay();
}

const std::string& sliceCaptionFor(int direction)
{
    if (direction == 0)
        return renderState.sliceLabelX;
    if (direction == 1)
        return renderState.sliceLabelY;
    return renderState.sliceLabelZ;
}

void showSliceCaption()
{
    if (panelControls.sliceCaption)
        panelControls.sliceCaption->setText(sliceCaptionFor(renderState.sliceDirection));
}

int currentSliceCount()
{
    return sliceCountFor(renderState.sliceDirection, renderState.sliceCountX, renderState.sliceCountY,
        renderState.sliceCountZ);
}

// ---- Modi -------------------------------------------------------------------------------

void enterSlicingMode()
{
    PanelControls& c = panelControls;
    enable(c.slicingRollout);
    open(c.slicingRollout);
    disable(c.volumeRenderingOptionsPanel);
    close(c.lightSourceRollout);
    close(c.cameraRollout);
    close(c.saveRollout);
    close(c.renderingRollout);
    close(c.clippingRollout);
    // The ray caster keeps its own copy until the checkbox fires again.
    renderState.showTransferFunction = 0;
}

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
    if (renderState.stepmode == 0)
        disable(c.stepSizeSpinner);
    enable(c.interpolationPanel);
    enable(c.methodsPanel);
    disable(c.isoValueSpinner);
    enable(c.clipXPanel);
    enable(c.clipYPanel);
    enable(c.clipZPanel);
}

void modiChanged()
{
    if (renderState.modi == 0)
        enterSlicingMode();
    else
        enterVolumeRenderingMode();
    sendUniformInt(uniform::modi, renderState.modi);
}

// ---- Slicing ----------------------------------------------------------------------------

void sliceNumberChanged()
{
    const int count = currentSliceCount();
    if (renderState.sliceNumber < 1) {
        renderState.sliceNumber = 1;
    } else if (renderState.sliceNumber > count) {
        renderState.sliceNumber = clampSliceNumber(renderState.sliceNumber, count);
        showSliceCaption();
    }
    renderState.slicePosition = slicePositionFor(renderState.sliceNumber, count);
}

// ---- Light and colour chooser -----------------------------------------------------------

float byteToUnit(uint8_t byte) { return static_cast<float>(byte / 255.0); }

enum class LightColor { Ambient, Diffuse, Specular };

void takeFromColorChooser(LightColor which)
{
    if (!currentColorChooser || !currentLight)
        return;
    const Color& chosen = currentColorChooser->chosenColor;
    const float r = byteToUnit(chosen.r), g = byteToUnit(chosen.g), b = byteToUnit(chosen.b);
    switch (which) {
    case LightColor::Ambient:
        currentLight->setAmbient(r, g, b);
        break;
    case LightColor::Diffuse:
        currentLight->setDiffuse(r, g, b);
        break;
    case LightColor::Specular:
        currentLight->setSpecular(r, g, b);
        break;
    }
}

void showInColorChooser(LightColor which)
{
    if (!currentColorChooser || !currentLight)
        return;
    const Color& color = which == LightColor::Ambient ? currentLight->getAmbient()
        : which == LightColor::Diffuse                ? currentLight->getDiffuse()
                                                      : currentLight->getSpecular();
    currentColorChooser->setChosenColor(byteToUnit(color.r), byteToUnit(color.g), byteToUnit(color.b));
}

void lightDirectionChanged()
{
    if (!currentLight || !renderState.lightRotation)
        return;
    currentLight->setOrientation(renderState.lightRotation);
    currentLight->uploadLightDirection();
}

void exponentChanged()
{
    if (currentLight)
        currentLight->setExponent(renderState.specularExponent);
}

// ---- Camera -----------------------------------------------------------------------------

void zoomChanged()
{
    // A drag stops at either end, and the camera skips the centre where no view is defined.
    renderState.zoom = std::clamp(renderState.zoom, -maxZoom, maxZoom);
    if (currentCamera)
        currentCamera->zoom = cameraZoomFor(renderState.zoom, currentCamera->zoom);
    markEntryExitDirty();
}

void translationChanged()
{
    if (currentCamera && currentCamera->translation && renderState.cameraTranslation) {
        currentCamera->translation[0] = renderState.cameraTranslation[0];
        currentCamera->translation[1] = renderState.cameraTranslation[1];
    }
    markEntryExitDirty();
}

// ---- Rendering --------------------------------------------------------------------------

void stepModeChanged()
{
    if (renderState.stepmode != 0)
        enable(panelControls.stepSizeSpinner);
    else
        disable(panelControls.stepSizeSpinner);
    sendUniformInt(uniform::stepmode, renderState.stepmode);
}

void methodChanged()
{
    sendUniformInt(uniform::rendermode, renderState.rendermode);
    if (renderState.rendermode == 3)
        enable(panelControls.isoValueSpinner);
    else
        disable(panelControls.isoValueSpinner);
}

void interpolationChanged()
{
    const GLint filter = filterOfInterpolation(renderState.interpolation);
    for (int unit : {textureUnit::intensity, textureUnit::gradients}) {
        glActiveTextureARB(glTextureUnit(unit));
        setTextureFilters(GL_TEXTURE_3D, filter);
    }
}

// ---- Clipping ---------------------------------------------------------------------------

struct ClipAxis {
    Spinner* PanelControls::*minusSpinner;
    Spinner* PanelControls::*plusSpinner;
    float RenderState::*minusValue;
    float RenderState::*plusValue;
};

const ClipAxis clipAxes[3] = {
    {&PanelControls::clipXMinus, &PanelControls::clipXPlus, &RenderState::clipXMinus,
        &RenderState::clipXPlus},
    {&PanelControls::clipYMinus, &PanelControls::clipYPlus, &RenderState::clipYMinus,
        &RenderState::clipYPlus},
    {&PanelControls::clipZMinus, &PanelControls::clipZPlus, &RenderState::clipZMinus,
        &RenderState::clipZPlus},
};

// Both spinners of the axis, whichever changed: the two cuts never meet.
void clipChanged(const ClipAxis& axis)
{
    markEntryExitDirty();
    if (Spinner* minus = panelControls.*axis.minusSpinner)
        minus->setFloatLimits(0.0f, clipUpperLimit(renderState.*axis.plusValue));
    if (Spinner* plus = panelControls.*axis.plusSpinner)
        plus->setFloatLimits(0.0f, clipUpperLimit(renderState.*axis.minusValue));
}

void resetClipSpinner(Spinner* spinner, float& value)
{
    if (!spinner) {
        value = 0.0f;
        return;
    }
    spinner->setFloatValue(0.0f);
    spinner->setFloatLimits(0.0f, 1.0f);
}

// ---- Files ------------------------------------------------------------------------------

// The message and, on a line of its own, what was wrong with the file.
void reportOptionsFailure(const OptionsError& error)
{
    std::cerr << "+ " << error.what() << "\n";
    if (!error.detail.empty())
        std::cerr << "+ " << error.detail << "\n";
    std::cerr << std::flush;
}

void loadChosenOptions(const std::string& name)
{
    if (!renderState.dataLoaded) {
        renderState.statusText = noOptionsWithoutDataText;
        return;
    }
    try {
        loadOptions(name);
    } catch (const OptionsError& error) {
        // A refused file changed nothing: the picture stays as it is.
        renderState.statusText = optionsFailureText("load", error.what());
        reportOptionsFailure(error);
        return;
    } catch (const std::exception& error) {
        renderState.statusText = optionsFailureText("load", error.what());
        reportOptionsFailure(OptionsError(error.what()));
        return;
    }
    close(panelControls.fileBrowserRollout);
    // The loaded cuts re-limit their partners, as if typed.
    for (const ClipAxis& axis : clipAxes)
        clipChanged(axis);
    if (currentTransferFunctionEditor)
        currentTransferFunctionEditor->rebuildLookupTexture();
    markEntryExitDirty();
}

void fileChosen()
{
    if (!panelControls.fileBrowser)
        return;
    const std::string name = panelControls.fileBrowser->chosenFile();
    switch (fileKindOf(name)) {
    case FileKind::Volume:
        // A failed load leaves the panel as it was, so the user can choose again.
        if (loadDataSet(name))
            close(panelControls.fileBrowserRollout);
        break;
    case FileKind::Options:
        loadChosenOptions(name);
        break;
    case FileKind::Other:
        // Only the message: the volume on screen stays loaded, and its options can be saved.
        renderState.statusText = wrongFileTypeText;
        break;
    }
}

void saveOptionsPressed()
{
    if (!renderState.dataLoaded) {
        renderState.statusText = nothingSavedText;
        return;
    }
    const std::string name = panelControls.fileNameField ? panelControls.fileNameField->text()
                                                         : std::string(renderState.optionsFileName);
    std::cout << "blah1\n" << std::flush;
    bool saved = false;
    try {
        saveOptions(name);
        saved = true;
    } catch (const OptionsError& error) {
        renderState.statusText = optionsFailureText("save", error.what());
        reportOptionsFailure(error);
    } catch (const std::exception& error) {
        renderState.statusText = optionsFailureText("save", error.what());
        reportOptionsFailure(OptionsError(error.what()));
    }
    std::cout << "blah2\n" << std::flush;
    if (saved)
        close(panelControls.saveRollout);
}

// ---- The action table -------------------------------------------------------------------

void runAction(int id)
{
    switch (id) {
    case 1:
        modiChanged();
        break;
    case 2:
        showSliceCaption();
        break;
    case 3:
        sliceNumberChanged();
        break;
    case 13:
        exponentChanged();
        break;
    case 14:
        lightDirectionChanged();
        break;
    case 15:
        if (currentRayCaster) {
            currentRayCaster->entryExitDirty = true;
            currentRayCaster->transferFunctionShown = renderState.showTransferFunction == 1;
        }
        break;
    case 16:
        fileChosen();
        break;
    case 17:
        takeFromColorChooser(LightColor::Ambient);
        break;
    case 18:
        showInColorChooser(LightColor::Ambient);
        break;
    case 19:
        takeFromColorChooser(LightColor::Diffuse);
        break;
    case 20:
        showInColorChooser(LightColor::Diffuse);
        break;
    case 21:
        takeFromColorChooser(LightColor::Specular);
        break;
    case 22:
        showInColorChooser(LightColor::Specular);
        break;
    case 23:
        zoomChanged();
        break;
    case 24:
        markEntryExitDirty();
        break;   // the camera reads cameraRotation in place
    case 26:
        saveOptionsPressed();
        break;
    case 27:
        stepModeChanged();
        break;
    case 28:
        sendUniformFloat(uniform::dz, renderState.stepSize);
        break;
    case 30:
        interpolationChanged();
        break;
    case 31:
        if (screenshotAction)
            screenshotAction();
        break;
    case 32:
        if (currentRayCaster)
            currentRayCaster->axisVisible = renderState.showAxis != 0;
        break;
    case 33:
        methodChanged();
        break;
    case 34:
        translationChanged();
        break;
    case 35:
        sendUniformFloat(uniform::isoValue, renderState.isoValue);
        break;
    case 37:
    case 40:
        clipChanged(clipAxes[0]);
        break;
    case 38:
    case 41:
        clipChanged(clipAxes[1]);
        break;
    case 39:
    case 42:
        clipChanged(clipAxes[2]);
        break;
    case 43:
        sendUniformInt(uniform::lighting, renderState.lighting);
        break;
    case 44:
        sendUniformInt(uniform::applytransfer, renderState.applytransfer);
        break;
    case 45:
        if (currentRayCaster)
            currentRayCaster->postprocessingEnabled = renderState.postprocessing == 1;
        break;
    default:
        break;   // unused ids and the "Filename: " field
    }
}

// ---- The load's panel steps -------------------------------------------------------------

void refreshSliceControls()
{
    renderState.sliceLabelX = sliceCaptionText('X', renderState.sliceCountX);
    renderState.sliceLabelY = sliceCaptionText('Y', renderState.sliceCountY);
    renderState.sliceLabelZ = sliceCaptionText('Z', renderState.sliceCountZ);
    showSliceCaption();
    // The number and position of the old volume may lie outside the new one: re-check them
    // as "Nr.:" does, so the spinner and the view show the same slice of the new volume.
    sliceNumberChanged();
    PanelControls& c = panelControls;
    resetClipSpinner(c.clipXMinus, renderState.clipXMinus);
    resetClipSpinner(c.clipXPlus, renderState.clipXPlus);
    resetClipSpinner(c.clipYMinus, renderState.clipYMinus);
    resetClipSpinner(c.clipYPlus, renderState.clipYPlus);
    resetClipSpinner(c.clipZMinus, renderState.clipZMinus);
    resetClipSpinner(c.clipZPlus, renderState.clipZPlus);
    panelWindow.postRedisplay();
}

void markLoaded(const std::string& path)
{
    PanelControls& c = panelControls;
    renderState.statusText = path;
    renderState.dataLoaded = true;
    enable(c.modiPanel);
    close(c.fileBrowserRollout);
    open(c.slicingRollout);
    enable(c.slicingRollout);
    enable(c.transferFunctionPanel);
    enable(c.interpolationPanel);
    panelWindow.syncLiveVariables();
    panelWindow.postRedisplay();
}

void reportFailure(const std::string& reason)
{
    renderState.statusText = loadFailureText(reason);
    panelWindow.postRedisplay();
}

}   // namespace

void controlCallback(int id)
{
    runAction(id);
    requestMainRedisplay();
    panelWindow.syncLiveVariables();
    panelWindow.postRedisplay();
}

void installDataSetLoadHooks()
{
    dataSetLoadHooks.refreshSliceControls = refreshSliceControls;
    dataSetLoadHooks.createRenderObjects = createRenderObjects;
    dataSetLoadHooks.markLoaded = markLoaded;
    dataSetLoadHooks.reportFailure = reportFailure;
}
