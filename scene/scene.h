// The scene a picture is made from (volume, transfer function, light, camera and the render
// settings) and the typed operations that change it. The panel, the view controls, the load
// sequence, kestrane-render, the benchmarks and the tests change the scene through these; each
// sends the shader what it changed and leaves the redraw to the caller. The viewer's one scene
// is defaultScene(); the panel's controls are bound to its settings.
#pragma once

#include "core/modes.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "scene/load_sequence.h"
#include "scene/view_layout.h"

#include <string>

struct RenderContext;
struct SceneVolume;
struct SceneOverlay;

enum class LightColor { Ambient, Diffuse, Specular };

// The six clip values, in the options file's and the panel's order.
enum class ClipPlane { xMinus, yMinus, zMinus, xPlus, yPlus, zPlus };

class Scene {
public:
    // The settings, the per-load objects and the volume outlive the scene. Without a volume of
    // its own (scene/scene_volume.h) the scene's volume is the process's current one.
    Scene(RenderState& settings, RenderContext& objects, SceneVolume* volume = nullptr);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    RenderState& settings;
    RenderContext& objects;
    SceneVolume* const volume;
    // The status line under "Datafile: ": the volume loaded, or why a load or options file failed.
    std::string statusText = "no data file specified";

    // [SECTION] Modes and rendering
    void setModi(Modi modi);
    void setMethod(RenderMode method);
    void setStepMode(StepMode mode);
    void setStepSize(float size);
    void setIsoValue(float value);
    void setLighting(bool on);
    void setApplyTransfer(bool on);
    void setInterpolation(int interpolation);   // 0 trilinear, 1 nearest neighbour
    void setPostprocessing(bool on);
    void setShowAxis(bool on);
    void setShowTransferFunction(bool on);

    // [SECTION] Slices
    void chooseSliceDirection(int direction);   // 0 x, 1 y, 2 z
    // The 1-based slice of the direction, clamped to the volume's; true when it was beyond the
    // last one (the caption shows that direction again).
    bool chooseSlice(int number);
    int sliceCount() const;   // of the chosen direction

    // [SECTION] Light
    void setLightOrientation(const Matrix4& rotation);
    void setSpecularExponent(float exponent);
    void setLightColor(LightColor which, float r, float g, float b);
    // The light's colour, or black before the first load.
    void lightColor(LightColor which, float& r, float& g, float& b) const;

    // [SECTION] Camera
    void setCameraRotation(const Matrix4& rotation);
    // The "Zoom" control's value (either sign, through the centre); the camera takes the nearest
    // zoom it allows.
    void setZoom(float zoom);
    void setTranslation(float x, float y);
    // The camera's own zoom (the control's before the first load).
    float cameraZoom() const;

    // [SECTION] Clipping
    void setClip(ClipPlane plane, float fraction);
    float clip(ClipPlane plane) const;
    // No cut, as every load starts.
    void resetClipping();

    // [SECTION] Files
    // The scene's own steps of a volume load, for callers without a panel.
    LoadSteps loadSteps();
    // Reads the volume and rebuilds the objects through these steps; true when it loaded.
    bool loadVolume(const std::string& path, const LoadSteps& steps);
    bool loadVolume(const std::string& path) { return loadVolume(path, loadSteps()); }
    // An options file loaded into the scene, or refused with the message on the error stream
    // and in the status line (also without a volume). True when loaded.
    bool applyOptions(const std::string& file);
    // The scene written as an options file; the status line says why not.
    bool saveOptions(const std::string& file);

    // [SECTION] Overlay
    // A second volume laid over the scene's in the same box (scene/overlay.h), the overlay before
    // replaced. A refusal is said on the error stream and in the status line; the scene stays as
    // it was. True when laid over. Only the viewer's scene takes one. colorTable: a label map's
    // (empty: one beside the file, else the colour map).
    bool layOverlay(const std::string& path, const std::string& colorTable = "");
    // No overlay: the programs without its code again. A volume load removes it too.
    void removeOverlay();
    void setOverlayOpacity(float opacity);   // clamped to 0 .. 1
    void setOverlayShown(bool shown);
    const SceneOverlay& overlay() const;

    // [SECTION] Drawing
    // The GL state and uniforms a scene is drawn with, set once a context is current.
    void prepareDrawing();
    // The projection of the mode alone (GL_MODELVIEW is current afterwards).
    void setProjection(float aspect, const ViewPart& part) const;
    // The slice or the ray-cast volume of the area, into the current viewport.
    void drawView(const RenderArea& area, float aspect, const ViewPart& part);
    // Only the ray caster's entry and exit images of the area, under the current projection.
    void drawEntryExit(const RenderArea& area);
    // The view or the box changed: the entry and exit images are drawn again.
    void markEntryExitDirty();

private:
    // The programs with the overlay's code, its textures on their units, its opacity sent.
    void showOverlay();
};

// The viewer's one scene, on the process's settings and objects.
Scene& defaultScene();
