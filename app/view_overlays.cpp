/*
 * Draws text, lines and markers over a frame that is already in the back buffer, using
 * fixed-function OpenGL and GLUT bitmap text. drawViewOverlays is the entry: it leaves early when
 * there is nothing to label, then takes either the path for four views or the one for a single
 * view. Flat overlays go between beginPixelFrame and endFrame, in pixels of their view, while the
 * marker and the plane outlines set up matrices of their own and close with the same endFrame.
 * Scan, textures and camera come from shared global state, so the overlays must run after the
 * frame they describe, with that state unchanged.
 */
#include "app/view_overlays.h"

#include "scene/view_layout.h"
#include "app/four_layout.h"
#include "app/slice_pointer.h"
#include "app/view_controls.h"
#include "core/render_context.h"
#include "core/render_state.h"
#include "core/window_state.h"
#include "render/camera.h"
#include "render/orientation.h"
#include "scene/scene.h"
#include "render/render_objects.h"
#include "scene/scene_rules.h"
#include "textures/data_set.h"
#include "textures/volume_textures.h"
#include "volume/volume.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <string>

namespace {

void* const font = GLUT_BITMAP_HELVETICA_12;
constexpr int fontHeight = 12;
constexpr int margin = 10;        // from the view's edges
constexpr int labelGap = 12;      // from the slice's edges to a label's centre
constexpr int markerSize = 90;    // the orientation marker's square, in pixels
// Half the side of the marker's projection. It must exceed the 1.25 at which the letters sit,
// because a raster position outside the clip volume is invalid and its text is dropped.
constexpr float markerReach = 1.5f;

// OpenGL latches the colour of bitmap text when the raster position is set, so this has to come
// before glRasterPos, not just before the string.
void setOverlayColour() { glColor4f(1.0f, 1.0f, 0.6f, 1.0f); }

void drawString(const std::string& text)
{
    // Read as unsigned char, so that bytes above 127 do not reach GLUT as negative codes.
    for (unsigned char c : text)
        glutBitmapCharacter(font, c);
}

int textWidth(const std::string& text)
{
    // Measured in the font drawString uses; centred and right-aligned text depends on the two
    // agreeing.
    return glutBitmapLength(font, reinterpret_cast<const unsigned char*>(text.c_str()));
}

// Moves the raster position, valid at (x, y), so that the text is centred there.
void drawCentredAtRasterPosition(const std::string& text)
{
    // An empty bitmap draws nothing but still moves the raster position by its last two offsets,
    // in pixels. A text 40 pixels wide starts 20 to the left and 4.5 below the point. Unlike a new
    // glRasterPos, this keeps the position valid when the start falls outside the view.
    glBitmap(0, 0, 0, 0, -0.5f * textWidth(text), -0.5f * (fontHeight - 3), nullptr);
    drawString(text);
}

// Pixel coordinates of the current viewport, origin at its bottom left.
void beginPixelFrame(const ViewportRect& view)
{
    glViewport(view.x, view.y, view.width, view.height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, view.width, 0, view.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Pops both matrices, so it fits any frame that pushed projection and model-view once each. The
// model-view stack is left current; the viewport is not restored here but by the callers'
// glPopAttrib.
void endFrame()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Rows count upwards from the bottom of the view: row 0 has its baseline at y = 10, row 1 at 28.
void drawLine(int row, const std::string& text)
{
    glRasterPos2i(margin, margin + row * (fontHeight + 6));
    drawString(text);
}

void drawCentred(float x, float y, const std::string& text)
{
    glRasterPos2f(x, y);
    drawCentredAtRasterPosition(text);
}

// Oblique or tilted scans are shown in their own axes: their sides only roughly the patient's.
bool axesApproximate() { return currentVolume.scan.axesKnown && currentVolume.scan.obliqueDegrees > 0.0; }

// The labels beside the middle of each edge of the slice, in the projection the slice is
// drawn with.
void drawSliceLabels(const RenderState& slice, const ViewportRect& view, const ProjectionExtent& e)
{
    const SliceQuad quad = computeSliceQuad(slice.sliceDirection, slice.slicePosition, volumeGridOf(currentVolume));
    const EdgeLabels labels =
        markedApproximate(sliceEdgeLabels(slice.sliceDirection, currentVolume.scan.axesKnown), axesApproximate());
    // Pixels per projection unit. With an extent of -1 to 1 in a view 400 pixels wide this is 200,
    // which puts the origin, where the slice is centred, at x = 200. A slice 1 unit wide then
    // reaches from 100 to 300, and its side labels are centred at 88 and 312.
    const float perUnitX = view.width / (e.right - e.left);
    const float perUnitY = view.height / (e.top - e.bottom);
    const float midX = -e.left * perUnitX, midY = -e.bottom * perUnitY;
    const float halfWidth = 0.5f * quad.width * perUnitX, halfHeight = 0.5f * quad.height * perUnitY;
    drawCentred(midX - halfWidth - labelGap, midY, labels.left);
    drawCentred(midX + halfWidth + labelGap, midY, labels.right);
    drawCentred(midX, midY + halfHeight + labelGap, labels.top);
    drawCentred(midX, midY - halfHeight - labelGap, labels.bottom);
}

// Takes row 0 of the single slice view, which is why drawViewOverlays puts the window text in row
// 1 there.
void drawSliceReadout(const int voxel[3], const FinerVolume* finer)
{
    drawLine(0, readoutWithOverlay(currentVolume, defaultScene().overlay(), voxel, finer));
}

// Whether an axis of the current model-view points along the view, so that its letters
// would sit on top of each other in the middle.
bool pointsAtTheEye(int axis)
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The matrix is stored by columns, so these are the eye-space x and y of the axis. For a pure
    // rotation their squared length is the squared sine of the angle to the view direction, and
    // 0.1 means within about 18 degrees.
    return m[axis * 4] * m[axis * 4] + m[axis * 4 + 1] * m[axis * 4 + 1] < 0.1f;
}

// Draws one axis in its colour with its end letters. With known axes the line runs from -1 to 1
// and has a letter at each end; otherwise only the positive half and its letter are drawn.
void drawMarkerAxis(int axis, bool axesKnown)
{
    const float colours[3][3] = {{1, 0.3f, 0.3f}, {0.3f, 1, 0.3f}, {0.4f, 0.6f, 1}};
    float from[3] = {0, 0, 0}, to[3] = {0, 0, 0}, low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    to[axis] = 1.0f;
    from[axis] = axesKnown ? -1.0f : 0.0f;
    high[axis] = 1.25f;
    low[axis] = -1.25f;
    glColor4f(colours[axis][0], colours[axis][1], colours[axis][2], 1.0f);
    glBegin(GL_LINES);
    glVertex3fv(from);
    glVertex3fv(to);
    glEnd();
    // The line stays; only the letters are left out.
    if (pointsAtTheEye(axis))
        return;
    glRasterPos3fv(high);
    drawCentredAtRasterPosition(markedApproximate(axisEndLabel(axis, true, axesKnown), axesApproximate()));
    if (!axesKnown)
        return;
    glRasterPos3fv(low);
    drawCentredAtRasterPosition(markedApproximate(axisEndLabel(axis, false, axesKnown), axesApproximate()));
}

// The volume's axes as the camera turns them, in the view's lower right corner.
void drawOrientationMarker(const ViewportRect& view)
{
    glPushAttrib(GL_VIEWPORT_BIT);
    const Camera* camera = renderContext->camera;
    if (camera == nullptr)
        return;
    glViewport(view.x + view.width - markerSize - margin, view.y + margin, markerSize, markerSize);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The 90 pixels span 3 units, so a letter at 1.25 lies at most 37.5 pixels from the centre.
    // The depth range of -2 to 2 holds the axes in any rotation.
    glOrtho(-markerReach, markerReach, -markerReach, markerReach, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    float lookAt[16];
    lookAtRotation(cameraLookAt(*camera->zoom, renderState.cameraTranslation.data()), lookAt);
    // The camera's rotation is multiplied on the right, so it turns the axes first and the look-at
    // matrix is applied to the result.
    glLoadMatrixf(lookAt);
    glMultMatrixf(renderState.cameraRotation.data());
    for (int axis = 0; axis < 3; ++axis)
        drawMarkerAxis(axis, currentVolume.scan.axesKnown);
    endFrame();
    glPopAttrib();
}

// The last two conditions are also those under which drawFrame draws the render view, so labels do
// not appear over the flat fallback picture.
bool overlaysShown()
{
    return viewControlsEnabled && renderState.dataLoaded && volumeTextures.intensity != 0 && GLEW_EXT_texture3D;
}

// Indexed by the value of Quadrant, so the order here must follow the enum's slice quadrants.
const char* const quadrantNames[] = {"Axial", "Coronal", "Sagittal"};

// The colour of the plane across an axis, as the orientation marker draws that axis.
void setPlaneColour(int axis)
{
    const float colours[3][3] = {{1, 0.3f, 0.3f}, {0.3f, 1, 0.3f}, {0.4f, 0.6f, 1}};
    glColor4f(colours[axis][0], colours[axis][1], colours[axis][2], 1.0f);
}

// Where the other two slices cut this one, as lines across the slice in their colours.
void drawCrosshair(
    const FourViews& views, const RenderState& slice, const ViewportRect& view, const ProjectionExtent& e)
{
    const SliceQuad quad = computeSliceQuad(slice.sliceDirection, slice.slicePosition, volumeGridOf(currentVolume));
    const float perUnitX = view.width / (e.right - e.left), perUnitY = view.height / (e.top - e.bottom);
    // The slice's lower left corner and size in pixels. With an extent of -1 to 1, a view 400 wide
    // and a slice 1 unit wide, left is 100 and width 200, so a line at fraction 0.25 stands at x =
    // 150.
    const float left = (-e.left - 0.5f * quad.width) * perUnitX, width = quad.width * perUnitX;
    const float bottom = (-e.bottom - 0.5f * quad.height) * perUnitY, height = quad.height * perUnitY;
    glBegin(GL_LINES);
    for (int axis = 0; axis < 3; ++axis) {
        QuadLine line;
        if (!planeOnQuad(quad, axis, views.slicePosition(axis), line))
            continue;
        setPlaneColour(axis);
        if (line.vertical) {
            glVertex2f(left + line.fraction * width, bottom);
            glVertex2f(left + line.fraction * width, bottom + height);
        } else {
            glVertex2f(left, bottom + line.fraction * height);
            glVertex2f(left + width, bottom + line.fraction * height);
        }
    }
    glEnd();
    // The readout lines drawn next would otherwise take the colour of the last plane.
    setOverlayColour();
}

// The outlines of the three slices' planes in the 3D view, in the frame the volume is drawn in.
void drawPlaneOutlines(const FourViews& views, const ViewportRect& view)
{
    const Camera* camera = renderContext->camera;
    if (camera == nullptr)
        return;
    const VolumeGrid grid = volumeGridOf(currentVolume);
    const float none[3] = {0, 0, 0};
    const VolumeBox box = computeVolumeBox(grid.counts, grid.spacing, none, none);
    // Left set on return; the glPopAttrib in drawViewOverlays brings the earlier viewport back.
    glViewport(view.x, view.y, view.width, view.height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const Frustum f = perspectiveFrustum(aspectRatio(view.width, view.height));
    glFrustum(f.left, f.right, f.bottom, f.top, f.nearPlane, f.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    camera->applyView();
    // A corner of the box at texture coordinates t: the unclipped box spans -half..half.
    auto vertex = [&box](const float t[3]) {
        // Maps 0..1 to -half..half: t = 0.25 with a half size of 0.4 gives -0.2.
        glVertex3f(box.half[0] * (2 * t[0] - 1), box.half[1] * (2 * t[1] - 1), box.half[2] * (2 * t[2] - 1));
    };
    for (int axis = 0; axis < 3; ++axis) {
        // The two axes that span the plane; for axis 1 they are 2 and 0. The corners go round the
        // rectangle in order, as a line loop needs.
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        setPlaneColour(axis);
        glBegin(GL_LINE_LOOP);
        for (const auto& corner : corners) {
            float t[3];
            t[axis] = views.slicePosition(axis);
            t[a] = corner[0];
            t[b] = corner[1];
            vertex(t);
        }
        glEnd();
    }
    endFrame();
}

// "Axial 15 / 30" in the slice quadrant's top right corner (the status line has the left).
void drawSliceNumber(Quadrant quadrant, const RenderState& slice, const ViewportRect& view)
{
    const int count = sliceCountFor(slice.sliceDirection, slice.sliceCountX, slice.sliceCountY, slice.sliceCountZ);
    const std::string text = std::string(quadrantNames[static_cast<int>(quadrant)]) + " " +
        std::to_string(slice.sliceNumber) + " / " + std::to_string(count);
    // Right-aligned by the measured width: a text of 80 pixels in a view 400 wide starts at x =
    // 310.
    glRasterPos2i(view.width - margin - textWidth(text), view.height - margin - fontHeight);
    drawString(text);
}

// Each slice quadrant's labels, number and the voxel under the pointer; the 3D quadrant's marker.
void drawFourViewOverlays(FourViews& views)
{
    int voxel[3];
    Quadrant pointed = Quadrant::volume;
    const FinerVolume* finer = readoutFiner(volumeTextures.finer);
    // Asked once for all quadrants; pointed tells which one gets the readout, and voxel is read
    // only when this returned true.
    const bool voxelShown = viewControlsVoxelUnderPointer(voxel, &pointed, finer);
    for (Quadrant quadrant : sliceQuadrants) {
        const ViewportRect view = quadrantRect(quadrant);
        // A quadrant without area would give divisions by zero and an invalid glOrtho.
        if (view.width <= 0 || view.height <= 0)
            continue;
        const RenderState& slice = views.view(quadrant).settings();
        beginPixelFrame(view);
        setOverlayColour();
        // Must be the extent the slice was drawn with, including the quadrant's own part, or
        // labels and crosshair drift off the picture.
        const ProjectionExtent visible =
            visibleExtent(aspectRatio(view.width, view.height), views.view(quadrant).part);
        drawSliceLabels(slice, view, visible);
        drawSliceNumber(quadrant, slice, view);
        drawCrosshair(views, slice, view, visible);
        // The next free row: after two readout lines the window text lands in row 2, at y = 46.
        int row = 0;
        if (voxelShown && pointed == quadrant)
            for (const std::string& line : scanReadout(currentVolume, voxel, finer))
                drawLine(row++, line);
        // Shown in one quadrant only, so the text is not repeated three times.
        if (viewControlsWindowDragging() && quadrant == Quadrant::axial)
            drawLine(row, windowText(viewControlsWindow(), currentVolume.scan));
        endFrame();
    }
    const ViewportRect volume = quadrantRect(Quadrant::volume);
    if (volume.width > 0 && volume.height > 0) {
        drawPlaneOutlines(views, volume);
        drawOrientationMarker(volume);
    }
}

}   // namespace

void drawViewOverlays()
{
    if (!overlaysShown())
        return;
    if (FourViews* views = fourViews()) {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
        // The frame's depth values would otherwise hide parts of the overlays. With the test off,
        // what is drawn later lies on top.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        drawFourViewOverlays(*views);
        glPopAttrib();
        return;
    }
    const RenderViewLayout layout = currentRenderViewLayout();
    if (layout.view.width <= 0 || layout.view.height <= 0)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    beginPixelFrame(layout.view);
    setOverlayColour();
    const bool slicing = renderState.modi == Modi::slicing;
    if (slicing) {
        drawSliceLabels(renderState, layout.view, projectionExtent(layout.aspect));
        int voxel[3];
        const FinerVolume* finer = readoutFiner(volumeTextures.finer);
        if (viewControlsVoxelUnderPointer(voxel, nullptr, finer))
            drawSliceReadout(voxel, finer);
    }
    std::string prompt;
    // A prompt being typed takes precedence over the text of a dragged window, since both use the
    // same row.
    if (viewControlsWindowTyping(prompt))
        drawLine(slicing ? 1 : 0, prompt);
    else if (viewControlsWindowDragging())
        drawLine(slicing ? 1 : 0, windowText(viewControlsWindow(), currentVolume.scan));
    // Closed before the marker, which pushes matrices of its own.
    endFrame();
    if (!slicing)
        drawOrientationMarker(layout.view);
    glPopAttrib();
}
