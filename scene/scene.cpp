// Index of this file:
// [SECTION] Modes and rendering
// [SECTION] Slices
// [SECTION] Light
// [SECTION] Camera
// [SECTION] Clipping
// [SECTION] Files
// [SECTION] Overlay
// [SECTION] Drawing

#include "scene/scene.h"

#include "core/render_context.h"
#include "core/still_frames.h"
#include "gl/shader_program.h"
#include "import/conversion.h"
#include "import/zarr_volume.h"
#include "zarr/zarr_store.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "options/options_file.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"
#include "render/render_objects.h"
#include "render/slice_view.h"
#include "scene/overlay.h"
#include "scene/scene_rules.h"
#include "scene/scene_volume.h"
#include "transfer/transfer_function_editor.h"
#include "textures/data_set.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <GL/glew.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <utility>

Scene::Scene(RenderState& settings, RenderContext& objects, SceneVolume* volume)
    : settings(settings)
    , objects(objects)
    , volume(volume)
{
}

// Built on the first call, which dereferences renderContext: that pointer must be set by then, and
// the scene keeps the object it named at that moment. Given no volume of its own, the scene works
// on the process's current one.
Scene& defaultScene()
{
    static Scene scene(renderState, *renderContext);
    return scene;
}

// Before a ray caster exists there are no images to mark, so setters may call this at any time.
void Scene::markEntryExitDirty()
{
    if (objects.rayCaster)
        objects.rayCaster->entryExitDirty = true;
}

// [SECTION] Modes and rendering -----------------------------------------------------------

void Scene::setModi(Modi modi)
{
    settings.modi = modi;
    // Slicing hides the transfer-function window; the edge pass's quad keeps its place.
    if (modi == Modi::slicing)
        settings.showTransferFunction = 0;
    sendUniformInt(uniform::modi, modeValue(modi));
}

void Scene::setMethod(RenderMode method)
{
    settings.rendermode = method;
    sendUniformInt(uniform::rendermode, modeValue(method));
}

void Scene::setStepMode(StepMode mode)
{
    settings.stepmode = mode;
    sendUniformInt(uniform::stepmode, modeValue(mode));
}

void Scene::setStepSize(float size)
{
    settings.stepSize = size;
    sendUniformFloat(uniform::dz, size);
}

void Scene::setIsoValue(float value)
{
    settings.isoValue = value;
    sendUniformFloat(uniform::isoValue, value);
}

void Scene::setLighting(bool on)
{
    settings.lighting = on ? 1 : 0;
    sendUniformInt(uniform::lighting, settings.lighting);
}

void Scene::setApplyTransfer(bool on)
{
    settings.applytransfer = on ? 1 : 0;
    sendUniformInt(uniform::applytransfer, settings.applytransfer);
}

// The filter belongs to the texture bound to a unit, not to the unit, so each texture is reached
// by making its unit active first. The volume is switched in before that, and the last unit
// visited stays the active one on return.
void Scene::setInterpolation(int interpolation)
{
    settings.interpolation = interpolation;
    const VolumeSwitch current(volume, objects);
    const GLint filter = filterOfInterpolation(interpolation);
    for (int unit : {textureUnit::intensity, textureUnit::gradients, textureUnit::values}) {
        glActiveTextureARB(glTextureUnit(unit));
        setTextureFilters(GL_TEXTURE_3D, filter);
    }
    for (int k = 1; k < maxSlabTextures; ++k) {
        glActiveTextureARB(glTextureUnit(textureUnit::slab(k)));
        setTextureFilters(GL_TEXTURE_3D, filter);
    }
}

void Scene::setPostprocessing(bool on) { settings.postprocessing = on ? 1 : 0; }

void Scene::setShowAxis(bool on) { settings.showAxis = on ? 1 : 0; }

// Changes the window flag and the quad's place together, whereas setModi clears the window flag
// alone. The entry and exit images are marked because of the changed layout.
void Scene::setShowTransferFunction(bool on)
{
    settings.showTransferFunction = on ? 1 : 0;
    settings.edgeQuadBesideTransferWindow = on;
    markEntryExitDirty();
}

// [SECTION] Slices ------------------------------------------------------------------------

void Scene::chooseSliceDirection(int direction) { settings.sliceDirection = direction; }

int Scene::sliceCount() const
{
    return sliceCountFor(settings.sliceDirection, settings.sliceCountX, settings.sliceCountY, settings.sliceCountZ);
}

// A number below 1 becomes 1 and still returns false; only one past the end returns true. With 10
// slices, 0 selects slice 1 and returns false, while 14 is clamped and returns true. Number and
// position are stored together, since drawView draws from the position.
bool Scene::chooseSlice(int number)
{
    const int count = sliceCount();
    bool beyond = false;
    if (number < 1) {
        number = 1;
    } else if (number > count) {
        number = clampSliceNumber(number, count);
        beyond = true;
    }
    settings.sliceNumber = number;
    settings.slicePosition = slicePositionFor(number, count);
    return beyond;
}

// [SECTION] Light -------------------------------------------------------------------------

void Scene::setLightOrientation(const Matrix4& rotation)
{
    settings.lightRotation = rotation;
    if (!objects.light)
        return;
    objects.light->setOrientation(rotation.data());
    objects.light->uploadLightDirection();
}

void Scene::setSpecularExponent(float exponent)
{
    settings.specularExponent = exponent;
    if (objects.light)
        objects.light->setExponent(exponent);
}

// Colours live only in the light object, with no copy in settings: without a light the call has no
// effect, unlike the rotation and the exponent above.
void Scene::setLightColor(LightColor which, float r, float g, float b)
{
    if (!objects.light)
        return;
    switch (which) {
    case LightColor::Ambient:
        objects.light->setAmbient(r, g, b);
        break;
    case LightColor::Diffuse:
        objects.light->setDiffuse(r, g, b);
        break;
    case LightColor::Specular:
        objects.light->setSpecular(r, g, b);
        break;
    }
}

void Scene::lightColor(LightColor which, float& r, float& g, float& b) const
{
    r = g = b = 0.0f;
    if (!objects.light)
        return;
    // The light keeps channels on a 0 to 255 scale and callers get 0 to 1, so a stored 51 comes
    // back as 0.2.
    const Color& color = which == LightColor::Ambient ? objects.light->getAmbient()
        : which == LightColor::Diffuse                ? objects.light->getDiffuse()
                                                      : objects.light->getSpecular();
    r = static_cast<float>(color.r / 255.0);
    g = static_cast<float>(color.g / 255.0);
    b = static_cast<float>(color.b / 255.0);
}

// [SECTION] Camera ------------------------------------------------------------------------

void Scene::setCameraRotation(const Matrix4& rotation)
{
    settings.cameraRotation = rotation;   // the camera reads it in place
    markEntryExitDirty();
}

void Scene::setZoom(float zoom)
{
    // A drag stops at either end, and the camera skips the centre where no view is defined.
    settings.zoom = std::clamp(zoom, -maxZoom, maxZoom);
    // Two zooms are kept: the control's in settings and the camera's own. cameraZoomFor gets the
    // wanted zoom and the camera's present one, so the camera may end up at another value than the
    // control shows; cameraZoom() returns the camera's.
    if (objects.camera)
        *objects.camera->zoom = cameraZoomFor(settings.zoom, *objects.camera->zoom);
    markEntryExitDirty();
}

void Scene::setTranslation(float x, float y)
{
    settings.cameraTranslation = {x, y};   // the camera reads it in place
    markEntryExitDirty();
}

float Scene::cameraZoom() const { return objects.camera ? *objects.camera->zoom : settings.zoom; }

// [SECTION] Clipping ----------------------------------------------------------------------

namespace {

// Indexed by the value of ClipPlane, so the order must match that enum: xPlus is 3 and finds
// clipXPlus. Reordering one without the other would make setClip move the wrong plane.
float RenderState::* const clipFields[6] = {&RenderState::clipXMinus, &RenderState::clipYMinus,
    &RenderState::clipZMinus, &RenderState::clipXPlus, &RenderState::clipYPlus, &RenderState::clipZPlus};

float RenderState::*clipField(ClipPlane plane) { return clipFields[static_cast<int>(plane)]; }

}   // namespace

// The fraction is stored as given, with no range check here. The box has changed, so the entry and
// exit images are marked.
void Scene::setClip(ClipPlane plane, float fraction)
{
    settings.*clipField(plane) = fraction;
    markEntryExitDirty();
}

float Scene::clip(ClipPlane plane) const { return settings.*clipField(plane); }

void Scene::resetClipping()
{
    for (float RenderState::*field : clipFields)
        settings.*field = 0.0f;
}

// [SECTION] Files -------------------------------------------------------------------------

namespace {

// The message and, on a line of its own, what was wrong with the file.
void reportOptionsFailure(const OptionsError& error)
{
    std::cerr << "+ " << error.what() << "\n";
    if (!error.detail.empty())
        std::cerr << "+ " << error.detail << "\n";
    std::cerr << std::flush;
}

// Runs an options operation; a failure is said on the error stream and in the status line.
template <class Operation> bool tryOptions(std::string& statusText, const char* name, Operation operation)
{
    try {
        operation();
        return true;
    } catch (const OptionsError& error) {
        statusText = optionsFailureText(name, error.what());
        reportOptionsFailure(error);
    } catch (const std::exception& error) {
        statusText = optionsFailureText(name, error.what());
        reportOptionsFailure(OptionsError(error.what()));
    }
    return false;
}

// The file's path from the root, as options files keep it (empty stays empty).
std::string absolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return path.empty() || error ? path : absolute.lexically_normal().string();
}

}   // namespace

// The steps capture this, so they must not be run after the scene is gone. reportFailure and
// reader stay empty: loadDataSet skips the first and picks the reader by the file's name for the
// second. A caller with a panel can fill or replace single steps before passing them to
// loadVolume.
LoadSteps Scene::loadSteps()
{
    LoadSteps steps;
    steps.refreshSliceControls = [this] {
        if (volume != nullptr) {   // the upload gave renderState the counts of the volume switched in
            settings.sliceCountX = renderState.sliceCountX;
            settings.sliceCountY = renderState.sliceCountY;
            settings.sliceCountZ = renderState.sliceCountZ;
        }
        // The number and position of the old volume may lie outside the new one.
        chooseSlice(settings.sliceNumber);
        resetClipping();
    };
    // The plain function takes the grid alone; a scene with its own volume must name its settings
    // and objects, or the rebuild would not reach them.
    if (volume == nullptr)
        steps.createRenderObjects = createRenderObjects;
    else
        steps.createRenderObjects = [this](const VolumeGrid& grid) { createRenderObjectsFor(grid, settings, objects); };
    steps.markLoaded = [this](const std::string& path) {
        statusText = path;
        settings.dataLoaded = true;
    };
    return steps;
}

// The volume stays switched in until return, because the notes below read process-wide values of
// the load. They are appended after loadDataSet since markLoaded overwrites statusText with the
// path; a store may then read "ct.zarr, store level 1". A failed load returns before
// removeOverlay, so the overlay stays with the volume it was laid on.
bool Scene::loadVolume(const std::string& path, const LoadSteps& steps)
{
    const VolumeSwitch current(volume, objects);
    if (!loadDataSet(path, steps))
        return false;
    // The overlay lay on the voxels of the volume before.
    removeOverlay();
    if (looksLikeZarrStore(path))
        statusText += ", store level " + std::to_string(loadedStoreLevel);
    if (volumeTextures.shownLevel > 0)
        statusText += ", shown at " + levelFraction(volumeTextures.shownLevel) + " resolution";
    if (const std::string note = obliqueNote(currentVolume.scan.obliqueDegrees); !note.empty())
        statusText += ", " + note;
    return true;
}

bool Scene::applyOptions(const std::string& file)
{
    if (!settings.dataLoaded) {
        statusText = noOptionsWithoutDataText;
        return false;
    }
    // A refused file changed nothing: the picture stays as it is.
    const VolumeSwitch current(volume, objects);
    // The document's overlay is laid over once every other value has passed its checks.
    const OverlayLoader overlayLoader = [this](const OverlayOptions& wanted) -> std::string {
        if (volume != nullptr)
            return "only the viewer's scene takes an overlay";
        // With the same file and table, the textures are kept and only the opacity is sent.
        // currentOverlay.colorTable holds the table actually used, so a document naming none,
        // where one was found beside the file, counts as different and is read again.
        if (wanted.file != currentOverlay.file || wanted.colorTable != currentOverlay.colorTable) {
            if (std::string why = readOverlay(wanted.file, wanted.colorTable, currentVolume, currentOverlay);
                !why.empty())
                return why;
            showOverlay();
        }
        setOverlayOpacity(wanted.opacity);
        return "";
    };
    // The overlay loader is handed on and called from within loadOptions, so its refusal text can
    // make the whole file be refused.
    if (!tryOptions(statusText, "load", [&] { loadOptions(file, settings, objects, overlayLoader); }))
        return false;
    // The loaded values reach the picture only through what is derived from them: the lookup
    // texture is rebuilt here, and the entry and exit images are marked for redrawing. There may
    // be no editor yet, hence the check.
    if (currentTransferFunctionEditor)
        currentTransferFunctionEditor->rebuildLookupTexture();
    markEntryExitDirty();
    return true;
}

bool Scene::saveOptions(const std::string& file)
{
    if (!settings.dataLoaded) {
        statusText = nothingSavedText;
        return false;
    }
    std::cout << "blah1\n" << std::flush;
    // Absolute paths: the file browser moves the working directory.
    OverlayOptions overlaid;
    // overlaid is filled only for an active overlay, and the save below passes a null pointer
    // otherwise, so an empty entry is never handed over as an overlay.
    if (overlay().active())
        overlaid = {absolutePath(overlay().file), overlay().opacity, absolutePath(overlay().colorTable)};
    // The leading :: picks the free function; the bare name would find this member instead.
    const bool saved = tryOptions(statusText, "save",
        [&] { ::saveOptions(file, settings, objects, overlay().active() ? &overlaid : nullptr); });
    std::cout << "blah2\n" << std::flush;
    return saved;
}

// [SECTION] Overlay -----------------------------------------------------------------------

bool Scene::layOverlay(const std::string& path, const std::string& colorTable)
{
    std::string why;
    if (!settings.dataLoaded)
        why = "no volume is loaded";
    else if (volume != nullptr)
        why = "only the viewer's scene takes an overlay";
    else
        why = readOverlay(path, colorTable, currentVolume, currentOverlay);
    if (!why.empty()) {
        statusText = overlayRefusalText(path, why);
        std::cerr << "+ " << statusText << "\n" << std::flush;
        return false;
    }
    showOverlay();
    return true;
}

// The programs are changed first because a uniform belongs to a program: the opacity has to go to
// those that have the overlay's code.
void Scene::showOverlay()
{
    shaderProgram->useOverlay(true);
    bindOverlayTextures(currentOverlay.textures);
    setOverlayOpacity(currentOverlay.opacity);
}

void Scene::removeOverlay()
{
    if (volume != nullptr || !currentOverlay.active())
        return;
    // The textures are deleted before the reset, which would otherwise drop their handles. The
    // reset also returns the opacity to 0.5 and shown to true, so the next overlay starts from the
    // defaults.
    deleteOverlayTextures(currentOverlay.textures);
    currentOverlay = SceneOverlay();
    shaderProgram->useOverlay(false);
}

// The stored opacity and the one sent differ while the overlay is hidden: at 0.7 the shader gets 0
// and 0.7 is kept, so showing it again brings back 0.7.
void Scene::setOverlayOpacity(float opacity)
{
    currentOverlay.opacity = std::clamp(opacity, 0.0f, 1.0f);
    sendUniformFloat(uniform::overlayOpacity, currentOverlay.shown ? currentOverlay.opacity : 0.0f);
}

void Scene::setOverlayShown(bool shown)
{
    currentOverlay.shown = shown;
    setOverlayOpacity(currentOverlay.opacity);
}

// A scene with its own volume gets a lasting empty overlay, so callers can test active() without
// asking which scene they have, and the reference stays valid.
const SceneOverlay& Scene::overlay() const
{
    static const SceneOverlay none;
    return volume == nullptr ? currentOverlay : none;
}

// [SECTION] Drawing -----------------------------------------------------------------------

void Scene::prepareDrawing()
{
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);

    const RenderState& s = settings;
    // The program must be bound while these uniforms are set. The values come from settings, so
    // changes made earlier through the setters are included.
    shaderProgram->bind();
    shaderProgram->setUniformFloat(uniform::dz, s.stepSize);
    shaderProgram->setUniformInt(uniform::rendermode, modeValue(s.rendermode));
    shaderProgram->setUniformFloat(uniform::isoValue, s.isoValue);
    shaderProgram->setUniformInt(uniform::stepmode, modeValue(s.stepmode));
    shaderProgram->setUniformInt(uniform::lighting, s.lighting);
    shaderProgram->setUniformInt(uniform::modi, modeValue(s.modi));
    shaderProgram->setUniformInt(uniform::applytransfer, s.applytransfer);
    shaderProgram->unbind();
}

// glOrtho and glFrustum multiply the current matrix, so the identity is loaded first; without it
// each call would add to the last projection. Slices use parallel bounds, ray casting a
// perspective frustum, and both are narrowed to the wanted part in the same way.
void Scene::setProjection(float aspect, const ViewPart& part) const
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (settings.modi == Modi::slicing) {
        const ProjectionExtent e = projectionExtent(aspect);
        const ProjectionBounds b = partOfView(e.left, e.right, e.bottom, e.top, part);
        glOrtho(b.left, b.right, b.bottom, b.top, 0, 15);
    } else {
        const Frustum f = perspectiveFrustum(aspect);
        const ProjectionBounds b = partOfView(f.left, f.right, f.bottom, f.top, part);
        glFrustum(b.left, b.right, b.bottom, b.top, f.nearPlane, f.farPlane);
    }
    glMatrixMode(GL_MODELVIEW);
}

void Scene::drawView(const RenderArea& area, float aspect, const ViewPart& part)
{
    setProjection(aspect, part);
    // Held until the drawing is done, since the slice branch reads the process-wide currentVolume.
    const VolumeSwitch current(volume, objects);
    if (settings.modi == Modi::slicing)
        drawSlice(settings.sliceDirection, settings.slicePosition, volumeGridOf(currentVolume),
            fullResolutionSlice(settings.sliceDirection, settings.slicePosition));
    else
        drawScene(objects, area);
}

// Unlike drawView this sets no projection, so the caller calls setProjection first with the same
// aspect and part as the picture the images are for.
void Scene::drawEntryExit(const RenderArea& area)
{
    if (settings.modi == Modi::slicing)
        return;   // the slice view casts no rays
    const VolumeSwitch current(volume, objects);
    renderSceneEntryExit(objects, area);
}
