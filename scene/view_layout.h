// The arithmetic of the render area: where the render view and the transfer-function window
// go, how far the projection reaches, and where a pointer lands in the transfer-function
// window's units. No GL here, so it is checked without a context; window_callbacks.cpp
// applies the results.
#pragma once

// The docked panel's width in pixels: the viewer's render area starts right of it.
constexpr int panelPixelWidth = 320;   // fits the widest row and a scrollbar

struct ViewportRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// One frame's render view: its viewport, the status line's placement and the aspect ratio
// that the projection uses.
struct RenderViewLayout {
    ViewportRect view;
    bool statusShown = true;
    int statusTop = 0;         // drawStatusText's top
    double statusLine = 1.0;   // drawStatusText's line
    float aspect = 1.0f;
};

// The render area is (x, y, width, height); with the transfer-function window the view
// keeps the upper h80 = int(height * 0.8) rows.
RenderViewLayout renderViewLayout(int x, int y, int width, int height, bool withTransferFunction);
// The same for the window's render area and transfer-function switch as they are now.
RenderViewLayout currentRenderViewLayout();

// The lower part of the render area that the transfer-function window draws into.
ViewportRect transferFunctionViewport(int x, int y, int width, int height);

struct ProjectionExtent {
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
};

// The visible extent in either projection: 1.4 units across the narrower side.
ProjectionExtent projectionExtent(float aspect);

// The perspective of the 3D view: that extent seen at distance 15 from the eye, far plane 150.
// The near plane is much closer than 15, with the same field of view, so that zooming in (or a
// camera inside the volume) still shows the volume instead of clipping all of it away; where
// the near plane does cut the box, the rays start on it.
struct Frustum {
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0, nearPlane = 0.0, farPlane = 0.0;
};
constexpr double extentDistance = 15.0;
constexpr double perspectiveNear = 0.1;
constexpr double perspectiveFar = 150.0;
Frustum perspectiveFrustum(float aspect);

// The part of the whole view that one picture shows, in fractions of the view's width and
// height from its lower-left corner: all of it in the window; one tile of a picture larger
// than the driver's largest render target when drawn offscreen.
struct ViewPart {
    double left = 0.0, bottom = 0.0, right = 1.0, top = 1.0;
};

struct ProjectionBounds {
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
};

// The bounds of a projection (glOrtho's or glFrustum's first four) cut down to the part; the
// whole view gives them back unchanged to the last bit.
ProjectionBounds partOfView(double left, double right, double bottom, double top, const ViewPart& part);

// width / height in single precision; 1 for an empty area, whose frame still gets drawn.
float aspectRatio(int width, int height);

struct TransferFunctionPoint {
    float u = 0.0f, v = 0.0f;
};

// Maps a pointer position (window pixels, origin top-left) into the transfer-function
// window's units (origin lower-left). False while that window has no size yet, so nothing
// divides by zero and no handler sees a made-up point.
bool mapToTransferFunction(int x, int y, int viewportX, int viewportWidth, int viewportHeight,
    int tfViewportHeight, float tfWorldWidth, float tfWorldHeight, TransferFunctionPoint& point);
