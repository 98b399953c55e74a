// The camera of the volume-rendering view (eye on the first octant's diagonal at zoom * 20,
// looking at minus the translation, scene turned by the rotation matrix), the axes, the
// light-direction line, and the drawing order of one frame of the scene.
#pragma once

class RayCaster;
struct RenderArea;
struct RenderContext;

#include <algorithm>
#include <cmath>

// The size of zoom the camera and options files take: the eye stays off the centre (zoom 0
// makes the view undefined) and the volume inside the far plane. Either sign: a negative zoom
// looks at the scene from the opposite diagonal.
constexpr float minZoom = 0.1f;
constexpr float maxZoom = 4.0f;

inline bool isCameraZoom(float zoom) { return std::fabs(zoom) >= minZoom && std::fabs(zoom) <= maxZoom; }

// The camera's zoom for the "Zoom" control's value, which a drag moves through the undefined
// centre from one side to the other: the nearest allowed zoom of the control's sign; exactly 0
// keeps the side the camera is on.
inline float cameraZoomFor(float controlZoom, float cameraZoom)
{
    const float size = std::clamp(std::fabs(controlZoom), minZoom, maxZoom);
    const bool opposite = controlZoom < 0.0f || (controlZoom == 0.0f && cameraZoom < 0.0f);
    return opposite ? -size : size;
}

class Camera {
public:
    Camera(float* rotation, float* zoom, float* translation);
    void applyView() const;

    // The settings' cameraRotation, cameraZoom and cameraTranslation, read in place.
    float* rotation;
    float* zoom;
    float* translation;
};

// Where the camera stands and looks for a zoom and pan: the eye on the first octant's
// diagonal at zoom * 20, looking at minus the translation, y up.
struct CameraLookAt {
    double eye[3];
    double center[3];
    double up[3];
};
CameraLookAt cameraLookAt(float zoom, const float* translation);

// The three axes, each with the cone drawn at its tip.
void drawAxes(void (*cone)());
void drawLightDirection(const RayCaster& rayCaster, const Camera* camera);
// One frame of the scene's objects for the view that covers the area.
void drawScene(const RenderContext& scene, const RenderArea& area);
// Only the ray caster's entry and exit images, in the frame drawScene sets, under the current
// projection and viewport: a picture drawn in pieces makes them once for the whole view.
void renderSceneEntryExit(const RenderContext& scene, const RenderArea& area);
