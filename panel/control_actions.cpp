// Index of this file:
// [SECTION] Modi
// [SECTION] Slicing
// [SECTION] Light and colour chooser
// [SECTION] Camera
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
#include "gl/shader_constants.h"
#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "options/options_file.h"
#include "panel/control_ids.h"
#include "panel/control_panel.h"
#include "panel/panel_rules.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"
#include "transfer/color_chooser.h"
#include "transfer/transfer_function_editor.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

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

void markEntryExitDirty()
{
    if (renderContext->rayCaster)
        renderContext->rayCaster->entryExitDirty = true;
}

// The main window's redisplay; the panel does not link the application shell.
void requestMainRedisplay()
{
    stillFrames.restart();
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

// [SECTION] Modi --------------------------------------------------------------------------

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

// [SECTION] Slicing -----------------------------------------------------------------------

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

// [SECTION] Light and colour chooser ------------------------------------------------------

float byteToUnit(uint8_t byte) { return static_cast<float>(byte / 255.0); }

enum class LightColor { Ambient, Diffuse, Specular };

void takeFromColorChooser(LightColor which)
{
    if (!currentColorChooser || !renderContext->light)
        return;
    const Color& chosen = currentColorChooser->chosenColor;
    const float r = byteToUnit(chosen.r), g = byteToUnit(chosen.g), b = byteToUnit(chosen.b);
    switch (which) {
    case LightColor::Ambient:
        renderContext->light->setAmbient(r, g, b);
        break;
    case LightColor::Diffuse:
        renderContext->light->setDiffuse(r, g, b);
        break;
    case LightColor::Specular:
        renderContext->light->setSpecular(r, g, b);
        break;
    }
}

void showInColorChooser(LightColor which)
{
    if (!currentColorChooser || !renderContext->light)
        return;
    const Color& color = which == LightColor::Ambient ? renderContext->light->getAmbient()
        : which == LightColor::Diffuse                ? renderContext->light->getDiffuse()
                                                      : renderContext->light->getSpecular();
    currentColorChooser->setChosenColor(byteToUnit(color.r), byteToUnit(color.g), byteToUnit(color.b));
}

void lightDirectionChanged()
{
    if (!renderContext->light || !renderState.lightRotation)
        return;
    renderContext->light->setOrientation(renderState.lightRotation);
    renderContext->light->uploadLightDirection();
}

void exponentChanged()
{
    if (renderContext->light)
        renderContext->light->setExponent(renderState.specularExponent);
}

// [SECTION] Camera ------------------------------------------------------------------------

void zoomChanged()
{
    // A drag stops at either end, and the camera skips the centre where no view is defined.
    renderState.zoom = std::clamp(renderState.zoom, -maxZoom, maxZoom);
    if (renderContext->camera)
        renderContext->camera->zoom = cameraZoomFor(renderState.zoom, renderContext->camera->zoom);
    markEntryExitDirty();
}

void translationChanged()
{
    if (renderContext->camera && renderContext->camera->translation && renderState.cameraTranslation) {
        renderContext->camera->translation[0] = renderState.cameraTranslation[0];
        renderContext->camera->translation[1] = renderState.cameraTranslation[1];
    }
    markEntryExitDirty();
}

// [SECTION] Rendering ---------------------------------------------------------------------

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
    for (int unit : {textureUnit::intensity, textureUnit::gradients, textureUnit::values}) {
        glActiveTextureARB(glTextureUnit(unit));
        setTextureFilters(GL_TEXTURE_3D, filter);
    }
    for (int k = 1; k < maxSlabTextures; ++k) {
        glActiveTextureARB(glTextureUnit(textureUnit::slab(k)));
        setTextureFilters(GL_TEXTURE_3D, filter);
    }
}

// [SECTION] Clipping ----------------------------------------------------------------------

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

// [SECTION] Files -------------------------------------------------------------------------

// The message and, on a line of its own, what was wrong with the file.
void reportOptionsFailure(const OptionsError& error)
{
    std::cerr << "+ " << error.what() << "\n";
    if (!error.detail.empty())
        std::cerr << "+ " << error.detail << "\n";
    std::cerr << std::flush;
}

}   // namespace

bool loadChosenOptions(const std::string& name)
{
    if (!renderState.dataLoaded) {
        renderState.statusText = noOptionsWithoutDataText;
        return false;
    }
    try {
        loadOptions(name);
    } catch (const OptionsError& error) {
        // A refused file changed nothing: the picture stays as it is.
        renderState.statusText = optionsFailureText("load", error.what());
        reportOptionsFailure(error);
        return false;
    } catch (const std::exception& error) {
        renderState.statusText = optionsFailureText("load", error.what());
        reportOptionsFailure(OptionsError(error.what()));
        return false;
    }
    close(panelControls.fileBrowserRollout);
    // The loaded cuts re-limit their partners, as if typed.
    for (const ClipAxis& axis : clipAxes)
        clipChanged(axis);
    if (currentTransferFunctionEditor)
        currentTransferFunctionEditor->rebuildLookupTexture();
    markEntryExitDirty();
    return true;
}

namespace {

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

// [SECTION] The action table --------------------------------------------------------------

void runAction(int id)
{
    switch (id) {
    case control::modi:
        modiChanged();
        break;
    case control::sliceDirection:
        showSliceCaption();
        break;
    case control::sliceNumber:
        sliceNumberChanged();
        break;
    case control::specularExponent:
        exponentChanged();
        break;
    case control::lightDirection:
        lightDirectionChanged();
        break;
    case control::showTransferFunction:
        if (renderContext->rayCaster) {
            renderContext->rayCaster->entryExitDirty = true;
            renderContext->rayCaster->transferFunctionShown = renderState.showTransferFunction == 1;
        }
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
        zoomChanged();
        break;
    case control::cameraRotation:
        markEntryExitDirty();
        break;   // the camera reads cameraRotation in place
    case control::saveOptions:
        saveOptionsPressed();
        break;
    case control::stepMode:
        stepModeChanged();
        break;
    case control::stepSize:
        sendUniformFloat(uniform::dz, renderState.stepSize);
        break;
    case control::interpolation:
        interpolationChanged();
        break;
    case control::screenshot:
        if (shellActions.saveScreenshot)
            shellActions.saveScreenshot();
        break;
    case control::showAxis:
        if (renderContext->rayCaster)
            renderContext->rayCaster->axisVisible = renderState.showAxis != 0;
        break;
    case control::method:
        methodChanged();
        break;
    case control::translation:
        translationChanged();
        break;
    case control::isoValue:
        sendUniformFloat(uniform::isoValue, renderState.isoValue);
        break;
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
        sendUniformInt(uniform::lighting, renderState.lighting);
        break;
    case control::applyTransfer:
        sendUniformInt(uniform::applytransfer, renderState.applytransfer);
        break;
    case control::postprocessing:
        if (renderContext->rayCaster)
            renderContext->rayCaster->postprocessingEnabled = renderState.postprocessing == 1;
        break;
    default:
        break;   // unused ids and the "Filename: " field
    }
}

}   // namespace

void controlCallback(int id)
{
    runAction(id);
    requestMainRedisplay();
    panelWindow.syncLiveVariables();
    panelWindow.postRedisplay();
}

// [SECTION] The load's panel steps --------------------------------------------------------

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

void reportLoadFailure(const std::string& reason)
{
    renderState.statusText = loadFailureText(reason);
    panelWindow.postRedisplay();
}

