// Mouse and key control of the views, off unless the command line asks for it with
// "-viewcontrols on": in the volume-rendering view a left drag turns the camera as an arcball, a
// right drag or the wheel zooms, a middle drag pans, "r" gives back the camera as the last
// volume load left it and "1" to "6" show the standard views. They edit cameraRotation, zoom
// and cameraTranslation and then fire the panel's own camera actions, so the panel, the
// picture and a saved options file agree. In the slice view, and in MIP and X-ray, a right
// drag sets the window and level instead ("w" resets it, "t" types it, letters set CT windows,
// see window_presets.h); the slice view tells the voxel under the pointer. In the four-view
// layout (app/four_layout.h) they act on the view under the pointer, and in its slices a left
// click or drag moves the crosshair, the wheel and the Page and arrow keys move the slice, Ctrl
// and the wheel zoom it and a middle drag pans it. The arithmetic comes first and needs no GL;
// the event handlers below it use it.
#pragma once

#include "app/density_window.h"
#include "panel/arcball.h"
#include "render/camera.h"
#include "render/orientation.h"
#include "scene/four_views.h"

#include <string>

struct FinerVolume;

// ---- arithmetic ----

// The camera rotation after an arcball drag between two sphere points of the eye's frame (x
// right, y up, z towards the viewer): the scene turns about its origin along the eye's axes,
// whatever its rotation at the press was. A camera without a view direction keeps it.
void viewArcballRotation(const float pressRotation[16], const ArcballVector& from, const ArcballVector& to,
    const CameraLookAt& look, float out[16]);

// A drag of dy pixels (downwards positive) from the press: up brings the scene closer. The
// zoom is scaled, never moved through 0, so the eye stays on its side of the scene.
float draggedZoom(float pressZoom, float dyPixels);
// Wheel notches away from the user (positive) bring the scene closer.
float wheelZoom(float zoom, int notches);

// Scene units per pixel at the point looked at, for a view of viewHeight pixels whose
// projection has the given aspect ratio.
double unitsPerPixel(const CameraLookAt& look, float aspect, int viewHeight);

// The translation after dragging by (dx, dy) pixels (y downwards) from the press: the point
// looked at moves against the drag, so the scene follows the pointer.
void pannedTranslation(const float pressTranslation[2], float dx, float dy, double unitsPerPixel,
    const CameraLookAt& look, float out[2]);

// The rotation (column-major 4 x 4) of the camera's look-at: the scene's frame to the eye's.
// The identity when the eye stands on the point looked at.
void lookAtRotation(const CameraLookAt& look, float out[16]);

// The camera rotation that shows a standard view through a camera at look: the look-at's
// rotation followed by it turns the volume's axes as standardViewAxes says.
void standardViewRotation(StandardView view, const CameraLookAt& look, float out[16]);

// Whether the value of the "viewcontrols" option switches them on: anything but "off" and "0".
bool viewControlsWanted(const std::string& value);

// ---- the program's state ----

extern bool viewControlsEnabled;

// Keeps the camera as the finished volume load left it, for the reset key, and gives the new
// volume the default window.
void rememberLoadedCamera();

// The start-up listing's lines for them: the key under "Keyboard:", then a block of its own
// for the mouse (lines without their last line end).
extern const char* const viewControlsKeyLines;
// The overlay's keys, listed when there is one.
extern const char* const overlayKeyLines;
extern const char* const viewControlsMouseLines;

// Each returns true when it took the event, which then goes nowhere else. Presses in the
// render view of the volume-rendering mode are taken; the transfer-function window keeps its
// own.
bool viewControlsMouse(int button, int state, int x, int y);
bool viewControlsMotion(int x, int y);
bool viewControlsKey(unsigned char key);
// Page_Up, Page_Down and the arrow keys over the slice view or a slice of the four views.
bool viewControlsSpecialKey(int key);
// The pointer moved without a button (true: the view shows something that follows it) or
// left the main window.
bool viewControlsPassiveMotion(int x, int y);
// The pointer left the window; says whether the view showed something of it.
bool viewControlsPointerLeft();
// Whether a drag of the view is in progress (from its press to its release) that changes more
// than slices of the four views: the 3D view draws its drag frames meanwhile.
bool viewControlsDragging();
// Whether the last event they had changed nothing of the four views' 3D view (it moved, zoomed
// or panned slices, or only the pointer), so that its picture stays; asking forgets it.
bool viewControlsKeptTheVolumeView();

// What the view's overlays show (app/view_overlays.h).
// The voxel of the slice view under the pointer, false when there is none; in the four-view
// layout also the quadrant it lies in. With finer, the voxel is finer's (readoutGrid).
bool viewControlsVoxelUnderPointer(
    int voxel[3], Quadrant* quadrant = nullptr, const FinerVolume* finer = nullptr);
// Whether the window is being dragged, and the window.
bool viewControlsWindowDragging();
// Whether a width and level are being typed, and what the view shows meanwhile.
bool viewControlsWindowTyping(std::string& prompt);
const DensityWindow& viewControlsWindow();
