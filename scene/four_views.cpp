/*
 * Arranges four views of one scene and coordinates their areas and slices. Free functions do the
 * arithmetic of quadrants, slice numbers, zoom and pan; FourViews owns the views, gives three a
 * slice direction and has the fourth follow the scene's settings at each draw. The area and view
 * arrays share Quadrant's order, so an index converts directly to a Quadrant. Maximising and
 * restoring only change areas.
 */
#include "scene/four_views.h"

#include <algorithm>

int sliceDirectionOf(Quadrant quadrant)
{
    switch (quadrant) {
    case Quadrant::axial:
        return 2;
    case Quadrant::coronal:
        return 1;
    default:
        return 0;
    }
}

std::array<RenderArea, quadrantCount> quadrantAreas(const RenderArea& a)
{
    const int left = a.width / 2, right = a.width - left;
    const int bottom = a.height / 2, top = a.height - bottom;
    return {RenderArea{a.x, a.y + bottom, left, top}, RenderArea{a.x + left, a.y + bottom, right, top},
        RenderArea{a.x, a.y, left, bottom}, RenderArea{a.x + left, a.y, right, bottom}};
}

bool quadrantAt(const std::array<RenderArea, quadrantCount>& areas, int x, int y, Quadrant& found)
{
    for (int q = 0; q < quadrantCount; ++q) {
        const RenderArea& a = areas[q];
        // The far edges are exclusive, so a pixel on a shared border belongs to one quadrant only,
        // and a hidden view of zero size is never found.
        if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) {
            found = static_cast<Quadrant>(q);
            return true;
        }
    }
    return false;
}

// For 5 slices this is 3, for 10 it is 6, the higher of the two middle ones; an empty volume still
// gives 1.
int centreSliceNumber(int count) { return count < 1 ? 1 : count / 2 + 1; }

ViewPart zoomedPart(const ViewPart& part, double x, double y, double factor)
{
    const double width = part.right - part.left, height = part.top - part.bottom;
    // A factor above 1 shrinks the part. Only the width is clamped, and the scale derived from it
    // serves both axes, which keeps the part's proportions.
    const double side = std::clamp(width / factor, 1.0 / largestSliceZoom, 1.0);
    const double scale = side / width;
    const double pointX = part.left + x * width, pointY = part.bottom + y * height;
    ViewPart zoomed;
    // Keeps the point at the same fraction: a part from 0 to 1 zoomed by 2 about x = 0.25 becomes
    // 0.125 to 0.625, and 0.25 is still a quarter of the way across.
    zoomed.left = pointX - x * width * scale;
    zoomed.bottom = pointY - y * height * scale;
    zoomed.right = zoomed.left + width * scale;
    zoomed.top = zoomed.bottom + height * scale;
    return zoomed;
}

ViewPart pannedPart(const ViewPart& part, double dx, double dy)
{
    // With dx = 0.5, a part from 0.25 to 0.75 moves left by 0.25 and becomes 0 to 0.5.
    const double moveX = -dx * (part.right - part.left), moveY = -dy * (part.top - part.bottom);
    return {part.left + moveX, part.bottom + moveY, part.right + moveX, part.top + moveY};
}

ProjectionExtent visibleExtent(float aspect, const ViewPart& part)
{
    const ProjectionExtent e = projectionExtent(aspect);
    const ProjectionBounds b = partOfView(e.left, e.right, e.bottom, e.top, part);
    return {float(b.left), float(b.right), float(b.bottom), float(b.top)};
}

FourViews::FourViews(const Scene& scene, const RenderArea& area, InteractiveFrames* dragFrames)
    : scene(scene)
    , whole(area)
{
    const std::array<RenderArea, quadrantCount> quadrants = quadrantAreas(area);
    for (int q = 0; q < quadrantCount; ++q)
        views[q] = std::make_unique<View>(scene, quadrants[q], q == int(Quadrant::volume) ? dragFrames : nullptr);
    for (Quadrant quadrant : sliceQuadrants) {
        Scene& ops = view(quadrant).operations();
        ops.setModi(Modi::slicing);
        // The direction is chosen before the slices are counted, because the axes can differ in
        // their number of slices.
        ops.chooseSliceDirection(sliceDirectionOf(quadrant));
        ops.chooseSlice(centreSliceNumber(ops.sliceCount()));
    }
}

namespace {
Quadrant quadrantAcross(int axis) { return axis == 2 ? Quadrant::axial : axis == 1 ? Quadrant::coronal : Quadrant::sagittal; }
}   // namespace

void FourViews::passThrough(Quadrant from, const int voxel[3])
{
    // Voxels count from 0 and slice numbers from 1, hence the added 1. When from is the volume
    // view, all three slices move.
    for (Quadrant quadrant : sliceQuadrants)
        if (quadrant != from)
            view(quadrant).operations().chooseSlice(voxel[sliceDirectionOf(quadrant)] + 1);
}

void FourViews::stepSlice(Quadrant quadrant, int delta)
{
    Scene& ops = view(quadrant).operations();
    ops.chooseSlice(view(quadrant).settings().sliceNumber + delta);
}

float FourViews::slicePosition(int axis) const { return view(quadrantAcross(axis)).settings().slicePosition; }

void FourViews::layOut(const RenderArea& area)
{
    // Remembered so that maximise and restore can lay out again without being given the area.
    whole = area;
    const std::array<RenderArea, quadrantCount> quadrants = quadrantAreas(area);
    // A negative maximisedView gives each view its quadrant; otherwise the chosen one takes the
    // whole area and the rest get zero size, which draw skips.
    for (int q = 0; q < quadrantCount; ++q)
        views[q]->area = maximisedView < 0 ? quadrants[q] : q == maximisedView ? area : RenderArea{area.x, area.y, 0, 0};
}

void FourViews::maximise(Quadrant quadrant)
{
    maximisedView = static_cast<int>(quadrant);
    layOut(whole);
}

void FourViews::restore()
{
    maximisedView = -1;
    layOut(whole);
}

bool FourViews::maximised(Quadrant& quadrant) const
{
    if (maximisedView < 0)
        return false;
    quadrant = static_cast<Quadrant>(maximisedView);
    return true;
}

std::array<RenderArea, quadrantCount> FourViews::areas() const
{
    std::array<RenderArea, quadrantCount> result;
    for (int q = 0; q < quadrantCount; ++q)
        result[q] = views[q]->area;
    return result;
}

void FourViews::draw()
{
    view(Quadrant::volume).follow(scene.settings, Modi::volume);
    for (const std::unique_ptr<View>& each : views)
        if (each->area.width > 0 && each->area.height > 0)
            each->draw();
}
