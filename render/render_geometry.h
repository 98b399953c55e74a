// Plain geometry of the renderer, free of GL so that it can be checked on its own: the
// clipped volume box with its texture-space corners, the slice quad of the slicing view and
// the post-processing quad. The drawing code in ray_caster.cpp and slice_view.cpp only
// replays what these functions compute.
//
// The coordinate spaces of the ray-casting view (shaders/volvis.frag names the same ones from
// the shader's side):
// - Texture space: the volume's 3D texture, 0 to 1 along each volume axis x, y, z; sample i
//   of an axis of count samples is centred at (i + 0.5) / count. Clipping keeps lo to hi of
//   each axis (lo = clipPlus, hi = 1 - clipMinus). The entry and exit images hold the box
//   surface's texture-space position per pixel, and the shader marches its rays in it.
// - Box space: the scene (model) frame the box is drawn in, with the texture's axes. The
//   unclipped box is centred on the origin and spans -n to n on each axis, n = extent /
//   longest extent (extent = count * spacing): the longest axis from -1 to 1, texture
//   coordinate t at n * (2t - 1). BoxVertex positions are relative to the clipped box's
//   centre (VolumeBox::centre), by which drawing moves them. The drawn axes and the light
//   direction ("lightDirWorld") are in box space. The shader's "box units" measure ray
//   lengths and steps at half this scale: the longest axis is 1 long.
// - Eye space: box space turned by the camera rotation, then seen by gluLookAt from
//   zoom * 20 * (1, 1, 1) towards minus the camera translation, y up (camera.cpp): the eye
//   at the origin looking down -z. The perspective (scene/view_layout.h: 1.4 units across the
//   narrower side at distance 15, near plane 0.1, far 150) takes it to clip space, where
//   computeNearPlaneCap cuts the box.
// - Window: GL window pixels from the bottom-left corner of the main window, as
//   gl_FragCoord has them. The render area lies right of the panel (from viewportX); the
//   view's viewport is all of it, or its upper 80% with the transfer-function window. The
//   entry, exit and post-processing images cover every pixel from the window's corner to
//   the render area's far corner, so gl_FragCoord addresses them directly. Pointer
//   positions (GLUT's mouse callbacks, the panel's layout file) count rows from the top.
#pragma once

#include <array>

struct BoxVertex {
    float position[3];   // in the box's own frame, before the move to its centre
    float texCoord[3];   // texture-space position of the corner
};

struct VolumeBox {
    float centre[3];
    float half[3];
    float lo[3];   // texture coordinate on the negative side of each axis
    float hi[3];   // texture coordinate on the positive side
    // The six faces +z, -z, +y, -y, +x, -x, four corners each, counter-clockwise from outside.
    std::array<BoxVertex, 24> faceVertices() const;
};

// Where the near plane cuts the box: the polygon (3 to 6 corners) of the plane inside the box,
// just behind the plane so that it is not clipped itself, counter-clockwise on screen, with
// texture-space corners. Drawn with the box's front faces, it starts the rays of the pixels
// whose front faces the near plane has clipped away. No corners when the plane misses the box.
struct NearPlaneCap {
    int count = 0;
    std::array<BoxVertex, 6> corners{};
};

// modelViewProjection (column-major) maps the box's own frame (box.faceVertices' positions)
// to clip space.
NearPlaneCap computeNearPlaneCap(const VolumeBox& box, const double modelViewProjection[16]);

// The sample counts and the voxel spacing of a volume per axis x, y, z: all the renderer needs
// to know of it to shape the box.
struct VolumeGrid {
    int counts[3] = {0, 0, 0};
    float spacing[3] = {1.0f, 1.0f, 1.0f};
};

// counts and spacing per axis x, y, z; clipMinus cuts the high end of an axis, clipPlus the
// low end. The longest physical axis (count * spacing) spans -1 to 1. A volume without
// samples (all counts 0) gives an empty box at the origin.
VolumeBox computeVolumeBox(
    const int counts[3], const float spacing[3], const float clipMinus[3], const float clipPlus[3]);

struct SliceQuad {
    float width, height;     // the quad spans -width/2 .. width/2, -height/2 .. height/2
    float texCoords[4][3];   // bottom left, bottom right, top right, top left
};

// direction 0 = x, 1 = y, anything else = z; position is the texture coordinate along it.
// The slice keeps the physical proportions of its two axes (count times spacing), so a
// volume without spacing shows its slices in the proportions of their sample counts.
SliceQuad computeSliceQuad(int direction, float position, const VolumeGrid& grid);
SliceQuad computeSliceQuad(int direction, float position, int countX, int countY, int countZ);

struct PostprocessingQuad {
    float shiftY;            // translation applied under the identity projection
    float corners[4][3];     // (-1, -s, -1), (1, -s, -1), (1, s, -1), (-1, s, -1)
    float texCoords[4][2];   // window pixel coordinates of the render area's corners
};

PostprocessingQuad computePostprocessingQuad(
    bool transferFunctionShown, int viewportX, int viewportY, int viewportWidth, int viewportHeight);
