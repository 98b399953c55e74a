// The four-view layout ("-layout four"): the render area in quadrants, the axial, coronal and
// sagittal slices through one point and the 3D view, each a View of the one scene. Slices cut
// across the volume's z, y and x: by the patient's axes where the import put the volume in
// the patient's order, by the volume's own otherwise. The arithmetic comes first, with no GL.
#pragma once

#include "core/window_state.h"
#include "scene/view.h"

#include <array>
#include <memory>

// In the order the quadrants are laid out: top left, top right, bottom left, bottom right.
enum class Quadrant { axial, coronal, sagittal, volume };
constexpr int quadrantCount = 4;
constexpr std::array<Quadrant, 3> sliceQuadrants = {Quadrant::axial, Quadrant::coronal, Quadrant::sagittal};

// The slice direction (0 x, 1 y, 2 z) a slice quadrant cuts across.
int sliceDirectionOf(Quadrant quadrant);

// The render area's quadrants in Quadrant's order; the right and top ones take the odd pixel.
std::array<RenderArea, quadrantCount> quadrantAreas(const RenderArea& area);

// The quadrant holding a window pixel (x right, y up, as the areas are); false outside all.
bool quadrantAt(const std::array<RenderArea, quadrantCount>& areas, int x, int y, Quadrant& found);

// The 1-based slice through the middle of count slices.
int centreSliceNumber(int count);

// A slice view's zoom and pan, as the part of its whole view it shows. The part zoomed by
// factor about a point (x, y in fractions of the part from its lower left), which stays where
// it is: never more than the whole view, never less than 1 / largestSliceZoom of it.
constexpr double largestSliceZoom = 32.0;
ViewPart zoomedPart(const ViewPart& part, double x, double y, double factor);
// The part as the picture moves by (dx, dy) fractions of it (right and up): the part moves
// the other way.
ViewPart pannedPart(const ViewPart& part, double dx, double dy);
// The projection's extent that the part of a view of that aspect ratio shows.
ProjectionExtent visibleExtent(float aspect, const ViewPart& part);

class FourViews {
public:
    // The slices start at the volume's centre; the 3D view takes the scene's settings at every
    // frame, so that the panel's method, camera and the rest apply to it, and draws the drag
    // frames given (a window's) or its own. The scene's objects (a volume loaded) must outlive
    // the views.
    FourViews(const Scene& scene, const RenderArea& area, InteractiveFrames* dragFrames = nullptr);

    void layOut(const RenderArea& area);
    // One view over the whole render area, the others hidden (no pixels, not drawn), until
    // restored; layOut keeps it so.
    void maximise(Quadrant quadrant);
    void restore();
    bool maximised(Quadrant& quadrant) const;
    RenderArea area(Quadrant quadrant) const { return view(quadrant).area; }
    std::array<RenderArea, quadrantCount> areas() const;

    View& view(Quadrant quadrant) { return *views[static_cast<int>(quadrant)]; }
    const View& view(Quadrant quadrant) const { return *views[static_cast<int>(quadrant)]; }

    // The crosshair: the point the three slices pass through, moved to a voxel (0-based per
    // axis) by the slices other than from's own; and one slice moved by delta slices, clamped
    // to the volume's.
    void passThrough(Quadrant from, const int voxel[3]);
    void stepSlice(Quadrant quadrant, int delta);
    // The texture coordinate of the slice across an axis (0 x, 1 y, 2 z).
    float slicePosition(int axis) const;

    // Each view into its quadrant (the caller clears the window).
    void draw();
    // Something the 3D view's picture depends on changed: its average starts again.
    void restartStillFrames() { view(Quadrant::volume).restartStillFrames(); }
    bool accumulating() const { return view(Quadrant::volume).accumulating(); }

private:
    const Scene& scene;
    std::array<std::unique_ptr<View>, quadrantCount> views;
    RenderArea whole;
    int maximisedView = -1;   // a Quadrant, or -1 for the four
};
