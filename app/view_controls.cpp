#include "app/view_controls.h"

#include "scene/overlay.h"
#include "scene/view_layout.h"
#include "app/four_layout.h"
#include "app/slice_pointer.h"
#include "app/window_presets.h"
#include "core/console.h"
#include "core/render_context.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"
#include "panel/control_actions.h"
#include "scene/scene.h"
#include "render/render_objects.h"
#include "textures/label_texture.h"
#include "volume/label_map.h"
#include "volume/volume.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

// ---- arithmetic ---------------------------------------------------------------------------

namespace {

struct Vector3 {
    double x, y, z;
};

Vector3 minus(const double* a, const double* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vector3 scaled(const Vector3& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

// The eye's axes in the scene's frame before the rotation, as gluLookAt builds them: right,
// up, and back (towards the eye). False when the eye stands on the point looked at.
bool eyeAxes(const CameraLookAt& look, Vector3& right, Vector3& up, Vector3& back)
{
    const Vector3 forward = minus(look.center, look.eye);
    const double distance = length(forward);
    const Vector3 upHint{look.up[0], look.up[1], look.up[2]};
    const Vector3 side = cross(forward, upHint);
    if (distance <= 0.0 || length(side) <= 0.0)
        return false;
    right = scaled(side, 1.0 / length(side));
    back = scaled(forward, -1.0 / distance);
    up = cross(back, right);
    return true;
}

// The rotation from the scene's frame to the eye's (rows right, up, back), column-major.
void eyeRotation(const Vector3& right, const Vector3& up, const Vector3& back, float m[16])
{
    const Vector3 rows[3] = {right, up, back};
    setIdentity(m);
    for (int row = 0; row < 3; ++row) {
        m[0 * 4 + row] = static_cast<float>(rows[row].x);
        m[1 * 4 + row] = static_cast<float>(rows[row].y);
        m[2 * 4 + row] = static_cast<float>(rows[row].z);
    }
}

void transposed(const float m[16], float out[16])
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[column * 4 + row] = m[row * 4 + column];
}

constexpr double zoomPixels = 200.0;   // a drag this long scales the zoom by e
constexpr double wheelStep = 1.1;      // one notch scales it by this

}   // namespace

void lookAtRotation(const CameraLookAt& look, float out[16])
{
    Vector3 right, up, back;
    if (eyeAxes(look, right, up, back))
        eyeRotation(right, up, back, out);
    else
        setIdentity(out);
}

void viewArcballRotation(const float pressRotation[16], const ArcballVector& from, const ArcballVector& to,
    const CameraLookAt& look, float out[16])
{
    Vector3 right, up, back;
    if (!eyeAxes(look, right, up, back)) {
        std::copy(pressRotation, pressRotation + 16, out);
        return;
    }
    // The model-view is V * R (V the look-at's rotation): the drag D acts in the eye's frame,
    // D * V * R = V * (V^T * D * V * R).
    float view[16], viewInverse[16], drag[16], a[16], b[16];
    eyeRotation(right, up, back, view);
    transposed(view, viewInverse);
    arcballDragMatrix(from, to, drag);
    multiplyMatrices(view, pressRotation, a);
    multiplyMatrices(drag, a, b);
    multiplyMatrices(viewInverse, b, out);
    orthonormalize(out);
}

void standardViewRotation(StandardView view, const CameraLookAt& look, float out[16])
{
    // V * R = A (A the view's axes in the eye's frame), so R = V^T * A.
    float axes[9], turn[16], lookAt[16], lookAtInverse[16];
    standardViewAxes(view, axes);
    setIdentity(turn);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            turn[column * 4 + row] = axes[column * 3 + row];
    lookAtRotation(look, lookAt);
    transposed(lookAt, lookAtInverse);
    multiplyMatrices(lookAtInverse, turn, out);
}

float draggedZoom(float pressZoom, float dyPixels)
{
    return static_cast<float>(pressZoom * std::exp(dyPixels / zoomPixels));
}

float wheelZoom(float zoom, int notches) { return static_cast<float>(zoom * std::pow(wheelStep, -notches)); }

double unitsPerPixel(const CameraLookAt& look, float aspect, int viewHeight)
{
    if (viewHeight <= 0)
        return 0.0;
    const ProjectionExtent e = projectionExtent(aspect);
    const double distance = length(minus(look.center, look.eye));
    return (e.top - e.bottom) * distance / extentDistance / viewHeight;
}

void pannedTranslation(const float pressTranslation[2], float dx, float dy, double unitsPerPixel,
    const CameraLookAt& look, float out[2])
{
    out[0] = pressTranslation[0];
    out[1] = pressTranslation[1];
    Vector3 right, up, back;
    if (!eyeAxes(look, right, up, back))
        return;
    // The point looked at is (-tx, -ty, 0): its move (-dtx, -dty, 0) must go dx pixels left
    // and dy pixels up (screen y grows downwards) along the eye's axes.
    const double alongRight = dx * unitsPerPixel;
    const double alongUp = -dy * unitsPerPixel;
    const double det = right.x * up.y - right.y * up.x;
    if (std::fabs(det) < 1e-9)
        return;
    const double dtx = (alongRight * up.y - right.y * alongUp) / det;
    const double dty = (right.x * alongUp - alongRight * up.x) / det;
    out[0] = static_cast<float>(pressTranslation[0] + dtx);
    out[1] = static_cast<float>(pressTranslation[1] + dty);
}

bool viewControlsWanted(const std::string& value) { return value != "off" && value != "0"; }

// ---- the program's state ------------------------------------------------------------------

bool viewControlsEnabled = false;

const char* const viewControlsKeyLines = "    [R]                  reset the camera to the last load's\n"
                                         "    [1]...[6]            anterior, posterior, left, right, superior, inferior view\n"
                                         "    [W]                  reset the window and level\n"
                                         "    [T]                  type the window's width and level, then [ENTER]\n"
                                         "    [B] [D] [K] [O]      CT windows: brain, subdural, stroke, bone\n"
                                         "    [L] [A] [M]          CT windows: lung, abdomen, mediastinum\n"
                                         "    [H]                  label maps: first hit on the label under the pointer";
const char* const overlayKeyLines = "    [V]                  hide or show the overlay\n"
                                    "    [[] []]              the overlay's opacity a tenth lower, higher";
const char* const viewControlsMouseLines = "  Mouse in the 3D view:\n"
                                           "    [LEFT DRAG]          turn the camera\n"
                                           "    [RIGHT DRAG]/[WHEEL] zoom (MIP and X-ray: the right drag sets the window)\n"
                                           "    [MIDDLE DRAG]        move the point looked at\n"
                                           "  Mouse in the slice view:\n"
                                           "    [RIGHT DRAG]         window (sideways) and level (up and down)\n"
                                           "    [WHEEL]/[PAGE UP]... one slice on or back (arrow keys too; SHIFT: ten)";

namespace {

constexpr int wheelUp = 3;
constexpr int wheelDown = 4;

struct CameraState {
    float rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float zoom = 1.0f;
    float translation[2] = {0.0f, 0.0f};
};

CameraState loadedCamera;

// The view a pointer event acts on: the render view, or the quadrant under the pointer in the
// four-view layout.
struct PointerView {
    ViewportRect rect;
    float aspect = 1.0f;
    bool slicing = false;
    bool quadrantKnown = false;
    Quadrant quadrant = Quadrant::volume;
    ProjectionExtent visible;   // of a slice view: what its zoom and pan show
};

struct Drag {
    int button = -1;   // -1: none
    bool windowing = false;   // a right drag that sets the window instead of the zoom
    int pressX = 0, pressY = 0;
    DensityWindow pressWindow;
    CameraState press;
    CameraLookAt look{};
    ArcballVector pressPoint;
    PointerView view;
    ViewPart pressPart;   // a slice's, at the press of a pan
};

Drag drag;
DensityWindow densityWindow;
bool volumeViewKept = false;   // viewControlsKeptTheVolumeView

// The last pointer position over the main window (window pixels from the top left).
struct Pointer {
    bool known = false;
    int x = 0, y = 0;
};
Pointer pointer;

CameraState currentState()
{
    CameraState state;
    std::copy(renderState.cameraRotation.begin(), renderState.cameraRotation.end(), state.rotation);
    state.zoom = defaultScene().cameraZoom();
    state.translation[0] = renderState.cameraTranslation[0];
    state.translation[1] = renderState.cameraTranslation[1];
    return state;
}

bool viewReady()
{
    return viewControlsEnabled && renderState.dataLoaded;
}

// The render view's top row in window pixels from the top (it may lie above the window).
int viewTop(const ViewportRect& view)
{
    const int windowHeight = windowState.viewportY + windowState.viewportHeight;
    return windowHeight - (view.y + view.height);
}

bool insideRect(const ViewportRect& view, int x, int y)
{
    const int top = viewTop(view);
    return x >= view.x && x < view.x + view.width && y >= std::max(top, 0) && y < top + view.height;
}

bool pointerView(int x, int y, PointerView& found)
{
    if (fourViews()) {
        if (!quadrantUnderPointer(x, y, found.quadrant, found.rect) || !insideRect(found.rect, x, y))
            return false;
        found.quadrantKnown = true;
        found.aspect = aspectRatio(found.rect.width, found.rect.height);
        found.slicing = found.quadrant != Quadrant::volume;
        found.visible = visibleExtent(found.aspect, fourViews()->view(found.quadrant).part);
        return true;
    }
    const RenderViewLayout layout = currentRenderViewLayout();
    found.rect = layout.view;
    found.aspect = layout.aspect;
    found.slicing = renderState.modi == Modi::slicing;
    found.visible = projectionExtent(found.aspect);
    return insideRect(found.rect, x, y);
}

// The views whose densities the window maps: the slice, X-ray and MIP.
bool windowApplies(const PointerView& view)
{
    return view.slicing || renderState.rendermode == RenderMode::xray || renderState.rendermode == RenderMode::mip;
}

void setWindow(const DensityWindow& window)
{
    densityWindow = window;
    sendUniformFloat(uniform::windowLow, window.low);
    sendUniformFloat(uniform::windowHigh, window.high);
}

void setWindowOfValues(double width, double level)
{
    DensityWindow window;
    if (windowOfValues(width, level, currentVolume.scan, window))
        setWindow(window);
}

WindowTyping windowTyping;

// Every key goes to the typing while it lasts; a width and level that are no window leave the
// window as it was.
bool typeWindow(unsigned char key)
{
    double width = 0.0, level = 0.0;
    if (windowTyping.feed(char(key)) == WindowTyping::Step::Done && windowTyping.values(width, level))
        setWindowOfValues(width, level);
    return true;
}

bool cameraReady(const PointerView& view) { return viewReady() && !view.slicing && renderContext->camera; }

// The arcball fills the largest square centred in the view.
ArcballVector ballPoint(const ViewportRect& view, int x, int y)
{
    const int side = std::min(view.width, view.height);
    const float left = view.x + (view.width - side) * 0.5f;
    const float top = viewTop(view) + (view.height - side) * 0.5f;
    return arcballPoint(x - left, y - top, static_cast<float>(side));
}

// The voxel of a slice view under a window pixel, counted on grid (of the current volume's extent).
bool voxelInView(
    const PointerView& view, int x, int y, int voxel[3], const VolumeGrid& grid = volumeGridOf(currentVolume))
{
    const RenderState& s = view.quadrantKnown ? fourViews()->view(view.quadrant).settings() : renderState;
    const SliceQuad quad = computeSliceQuad(s.sliceDirection, s.slicePosition, grid);
    return voxelUnderPointer(
        x - view.rect.x, y - viewTop(view.rect), view.rect.width, view.rect.height, view.visible, quad, grid, voxel);
}

// In the four-view layout a left press or drag in a slice moves the crosshair there.
bool pointsCrosshair(const PointerView& view, int button)
{
    return view.quadrantKnown && view.slicing && button == GLUT_LEFT_BUTTON;
}

void moveCrosshair(const PointerView& view, int x, int y)
{
    int voxel[3];
    if (!voxelInView(view, x, y, voxel))
        return;
    fourViews()->passThrough(view.quadrant, voxel);
    volumeViewKept = true;
    redisplayAfterChange();
}

constexpr int shiftedSlices = 10;

// One slice of a quadrant, or of the slice view, on (up) or back, ten with Shift; the slice
// view's stops at its first and last, as the panel's number does.
void stepSlice(const PointerView& view, bool up)
{
    const int slices = ((glutGetModifiers() & GLUT_ACTIVE_SHIFT) ? shiftedSlices : 1) * (up ? 1 : -1);
    if (view.quadrantKnown) {
        fourViews()->stepSlice(view.quadrant, slices);
        volumeViewKept = true;
    } else {
        Scene& scene = defaultScene();
        scene.chooseSlice(std::clamp(renderState.sliceNumber + slices, 1, std::max(scene.sliceCount(), 1)));
    }
    redisplayAfterChange();
}

constexpr double sliceWheelZoom = 1.25;   // one notch with Ctrl

// Ctrl and the wheel zoom a slice about the point under the pointer.
void zoomSlice(const PointerView& view, int x, int y, bool closer)
{
    View& slice = fourViews()->view(view.quadrant);
    const double fx = (x - view.rect.x + 0.5) / view.rect.width;
    const double fy = 1.0 - (y - viewTop(view.rect) + 0.5) / view.rect.height;
    slice.part = zoomedPart(slice.part, fx, fy, closer ? sliceWheelZoom : 1.0 / sliceWheelZoom);
    volumeViewKept = true;
    redisplayAfterChange();
}

// A middle drag moves a slice with the pointer.
void panSlice(int x, int y)
{
    const ViewportRect& rect = drag.view.rect;
    const double dx = double(x - drag.pressX) / std::max(rect.width, 1);
    const double dy = -double(y - drag.pressY) / std::max(rect.height, 1);
    fourViews()->view(drag.view.quadrant).part = pannedPart(drag.pressPart, dx, dy);
    volumeViewKept = true;
    redisplayAfterChange();
}

void setZoom(float zoom)
{
    defaultScene().setZoom(zoom);
    redisplayAfterChange();
}

void setRotation(const float* rotation)
{
    Matrix4 turned;
    std::copy(rotation, rotation + 16, turned.begin());
    defaultScene().setCameraRotation(turned);
    redisplayAfterChange();
}

void setTranslation(const float* translation)
{
    defaultScene().setTranslation(translation[0], translation[1]);
    redisplayAfterChange();
}

void apply(const CameraState& state)
{
    setRotation(state.rotation);
    setTranslation(state.translation);
    setZoom(state.zoom);
}

float windowDragScale(int width)
{
    return windowDragScale(currentVolume.scan, currentVolume.values.span, width);
}

void beginDrag(const PointerView& view, int button, int x, int y)
{
    drag.button = button;
    drag.view = view;
    drag.windowing = button == GLUT_RIGHT_BUTTON && windowApplies(view);
    drag.pressWindow = densityWindow;
    drag.pressX = x;
    drag.pressY = y;
    drag.press = currentState();
    drag.look = cameraLookAt(drag.press.zoom, drag.press.translation);
    drag.pressPoint = ballPoint(view.rect, x, y);
}

void continueDrag(int x, int y)
{
    const float dx = static_cast<float>(x - drag.pressX);
    const float dy = static_cast<float>(y - drag.pressY);
    if (drag.windowing) {
        setWindow(draggedWindow(drag.pressWindow, dx, dy, windowDragScale(drag.view.rect.width)));
        return;
    }
    if (pointsCrosshair(drag.view, drag.button)) {
        moveCrosshair(drag.view, x, y);
        return;
    }
    if (drag.view.quadrantKnown && drag.view.slicing) {
        if (drag.button == GLUT_MIDDLE_BUTTON)
            panSlice(x, y);
        return;
    }
    switch (drag.button) {
    case GLUT_LEFT_BUTTON: {
        float rotation[16];
        viewArcballRotation(drag.press.rotation, drag.pressPoint, ballPoint(drag.view.rect, x, y), drag.look, rotation);
        setRotation(rotation);
        break;
    }
    case GLUT_RIGHT_BUTTON:
        setZoom(draggedZoom(drag.press.zoom, dy));
        break;
    case GLUT_MIDDLE_BUTTON: {
        const double perPixel = unitsPerPixel(drag.look, drag.view.aspect, drag.view.rect.height);
        float translation[2];
        pannedTranslation(drag.press.translation, dx, dy, perPixel, drag.look, translation);
        setTranslation(translation);
        break;
    }
    default:
        break;
    }
}

void showStandardView(StandardView view)
{
    CameraState state = currentState();
    state.translation[0] = state.translation[1] = 0.0f;
    standardViewRotation(view, cameraLookAt(state.zoom, state.translation), state.rotation);
    apply(state);
}

// The view under the pointer over the whole render area, or the four views again.
bool toggleMaximised(FourViews& views)
{
    Quadrant quadrant;
    PointerView view;
    if (views.maximised(quadrant))
        views.restore();
    else if (pointer.known && pointerView(pointer.x, pointer.y, view))
        views.maximise(view.quadrant);
    return true;
}

// The keys of the standard views, in StandardView's order.
const char standardViewKeys[] = "123456";

}   // namespace

void rememberLoadedCamera()
{
    loadedCamera = currentState();
    if (viewControlsEnabled)
        setWindow(DensityWindow());
}

namespace {
// A drag that changes the slices of the four views only (the crosshair, a pan).
bool dragOfSlicesOnly() { return drag.button >= 0 && drag.view.quadrantKnown && drag.view.slicing && !drag.windowing; }
}   // namespace

bool viewControlsMouse(int button, int state, int x, int y)
{
    volumeViewKept = dragOfSlicesOnly();
    if (drag.button >= 0) {
        // Other buttons during a drag change nothing; its own release ends it.
        if (button == drag.button && state == GLUT_UP)
            drag.button = -1;
        return true;
    }
    PointerView view;
    if (!viewReady() || !pointerView(x, y, view))
        return false;
    if (button == GLUT_RIGHT_BUTTON && state == GLUT_DOWN && windowApplies(view)) {
        beginDrag(view, button, x, y);
        return true;
    }
    if (!view.quadrantKnown && view.slicing && (button == wheelUp || button == wheelDown)) {
        if (state == GLUT_DOWN)
            stepSlice(view, button == wheelUp);
        return true;
    }
    if (view.quadrantKnown && view.slicing) {
        const bool ctrl = (glutGetModifiers() & GLUT_ACTIVE_CTRL) != 0;
        if ((button == wheelUp || button == wheelDown) && state == GLUT_DOWN) {
            if (ctrl)
                zoomSlice(view, x, y, button == wheelUp);
            else
                stepSlice(view, button == wheelUp);
        }
        if (pointsCrosshair(view, button) && state == GLUT_DOWN) {
            beginDrag(view, button, x, y);
            moveCrosshair(view, x, y);
        }
        if (button == GLUT_MIDDLE_BUTTON && state == GLUT_DOWN) {
            beginDrag(view, button, x, y);
            drag.pressPart = fourViews()->view(view.quadrant).part;
        }
        return true;
    }
    if (!cameraReady(view))
        return false;
    if (button == wheelUp || button == wheelDown) {
        if (state == GLUT_DOWN)
            setZoom(wheelZoom(currentState().zoom, button == wheelUp ? 1 : -1));
        return true;
    }
    if (state != GLUT_DOWN)
        return false;
    if (button != GLUT_LEFT_BUTTON && button != GLUT_RIGHT_BUTTON && button != GLUT_MIDDLE_BUTTON)
        return false;
    beginDrag(view, button, x, y);
    return true;
}

bool viewControlsMotion(int x, int y)
{
    volumeViewKept = false;
    pointer = {true, x, y};
    if (drag.button < 0)
        return false;
    if (drag.windowing || drag.view.slicing ? viewReady() : cameraReady(drag.view))
        continueDrag(x, y);
    return true;
}

namespace {
// Whether the views show something of the pointer: only the slice views show its voxel. In the
// four views only the overlays follow it.
bool pointerShown()
{
    const bool shown = viewReady() && (renderState.modi == Modi::slicing || fourViews());
    volumeViewKept = shown && fourViews() != nullptr;
    return shown;
}
}   // namespace

bool viewControlsPassiveMotion(int x, int y)
{
    pointer = {true, x, y};
    return pointerShown();
}

bool viewControlsPointerLeft()
{
    pointer.known = false;
    return pointerShown();
}

bool viewControlsDragging() { return drag.button >= 0 && !dragOfSlicesOnly(); }

bool viewControlsKeptTheVolumeView()
{
    const bool kept = volumeViewKept;
    volumeViewKept = false;
    return kept;
}

// v hides or shows the overlay, [ and ] lower and raise its opacity by overlayOpacityStep.
static bool overlayKey(unsigned char key)
{
    Scene& scene = defaultScene();
    const SceneOverlay& overlay = scene.overlay();
    if (!overlay.active() || (key != 'v' && key != 'V' && key != '[' && key != ']'))
        return false;
    if (key == 'v' || key == 'V')
        scene.setOverlayShown(!overlay.shown);
    else
        scene.setOverlayOpacity(overlay.opacity + (key == ']' ? overlayOpacityStep : -overlayOpacityStep));
    return true;
}

// First hit on a label map stops at the label under the pointer in a slice (any label over the
// background), from then on; the console names it.
static void hitLabelUnderPointer()
{
    int voxel[3];
    if (!viewControlsVoxelUnderPointer(voxel))
        return;
    const int64_t label = labelAt(currentVolume, currentVolume.indexOf(voxel[0], voxel[1], voxel[2]));
    labelChoice.hitLabel = label;
    chooseHitLabel(currentVolume, label);
    const std::string name = currentVolume.labels->nameOf(label);
    printLine(label == 0 ? std::string("- First hit: any label.")
                         : "- First hit: label " + std::to_string(label) + (name.empty() ? "" : " " + name) + ".");
}

bool viewControlsKey(unsigned char key)
{
    volumeViewKept = false;
    if (!viewControlsEnabled)
        return false;
    if (key == 'r' || key == 'R') {
        if (viewReady())
            apply(loadedCamera);
        if (FourViews* views = fourViews())
            for (Quadrant quadrant : sliceQuadrants)
                views->view(quadrant).part = ViewPart();
        return true;
    }
    if (windowTyping.active())
        return typeWindow(key);
    if ((key == 'f' || key == 'F') && fourViews())
        return toggleMaximised(*fourViews());
    if (key == 'w' || key == 'W') {
        setWindow(DensityWindow());
        return true;
    }
    if (overlayKey(key))
        return true;
    if (key == 't' || key == 'T') {
        windowTyping.begin();
        return true;
    }
    if ((key == 'h' || key == 'H') && currentVolume.labels) {
        hitLabelUnderPointer();
        return true;
    }
    if (const WindowPreset* preset = windowPresetOf(char(std::tolower(key)))) {
        setWindowOfValues(preset->width, preset->level);
        return true;
    }
    const char* viewKey = key != '\0' ? std::strchr(standardViewKeys, key) : nullptr;
    if (viewKey == nullptr)
        return false;
    if (viewReady() && renderContext->camera)
        showStandardView(static_cast<StandardView>(viewKey - standardViewKeys));
    return true;
}

bool viewControlsVoxelUnderPointer(int voxel[3], Quadrant* quadrant, const FinerVolume* finer)
{
    PointerView view;
    if (!viewReady() || !pointer.known || !pointerView(pointer.x, pointer.y, view) || !view.slicing)
        return false;
    if (quadrant)
        *quadrant = view.quadrant;
    return voxelInView(view, pointer.x, pointer.y, voxel, readoutGrid(currentVolume, finer));
}

bool viewControlsSpecialKey(int key)
{
    volumeViewKept = false;
    PointerView view;
    if (!viewReady() || !pointer.known || !pointerView(pointer.x, pointer.y, view) || !view.slicing)
        return false;
    const bool up = key == GLUT_KEY_PAGE_UP || key == GLUT_KEY_UP || key == GLUT_KEY_RIGHT;
    const bool down = key == GLUT_KEY_PAGE_DOWN || key == GLUT_KEY_DOWN || key == GLUT_KEY_LEFT;
    if (!up && !down)
        return false;
    stepSlice(view, up);
    return true;
}

bool viewControlsWindowDragging() { return drag.button >= 0 && drag.windowing; }

bool viewControlsWindowTyping(std::string& prompt)
{
    prompt = windowTyping.prompt();
    return windowTyping.active();
}

const DensityWindow& viewControlsWindow() { return densityWindow; }
