// The camera of the volume-rendering view (eye on the first octant's diagonal at zoom * 20,
// looking at minus the translation, scene turned by the rotation matrix), the axes, the
// light-direction line, and the drawing order of one frame of the scene.
#pragma once

class RayCaster;

// The zoom the "Zoom" control and options files may set: the eye stays off the centre (zoom 0
// makes the view undefined) and the volume inside the far plane.
constexpr float minZoom = 0.1f;
constexpr float maxZoom = 4.0f;

class Camera {
public:
    Camera(float* rotation, float zoom, float* translation);
    void applyView() const;

    float* rotation;      // cameraRotation, edited in place by the panel
    float zoom;           // a copy, refreshed by the "Zoom" control
    float* translation;   // cameraTranslation, edited in place by the panel
};

// Where the camera stands and looks for a zoom and pan: the eye on the first octant's
// diagonal at zoom * 20, looking at minus the translation, y up.
struct CameraLookAt {
    double eye[3];
    double center[3];
    double up[3];
};
CameraLookAt cameraLookAt(float zoom, const float* translation);

void drawAxes();
void drawLightDirection(const RayCaster& rayCaster);
void drawScene();
