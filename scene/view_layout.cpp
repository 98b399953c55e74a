/*
 * Computes where the render view and the transfer-function window lie, what a projection shows and
 * which point a pointer hits. The layout's aspect ratio feeds projectionExtent, whose extent
 * perspectiveFrustum scales to the near plane; partOfView then cuts such bounds down to one part.
 * Apart from currentRenderViewLayout, which reads the window and render state, results depend on
 * the arguments alone.
 */
#include "scene/view_layout.h"

#include "core/render_state.h"
#include "core/window_state.h"
#include "transfer/transfer_window.h"

#include <cmath>

namespace {
constexpr float visibleHalfExtent = 0.7f;
constexpr double renderViewShare = 0.8;
constexpr double statusLineSpacing = 1.05;
}   // namespace

float aspectRatio(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1.0f;
    return static_cast<float>(width) / static_cast<float>(height);
}

RenderViewLayout renderViewLayout(int x, int y, int width, int height, bool withTransferFunction)
{
    RenderViewLayout layout;
    if (!withTransferFunction) {
        layout.view = {x, y, width, height};
        layout.statusTop = height;
        layout.statusLine = 1.0;
        layout.aspect = aspectRatio(width, height);
        return layout;
    }
    // The cast cuts off the fraction: a height of 600 gives 480 rows, starting at row 121.
    int h80 = static_cast<int>(height * renderViewShare);
    // The top row lies one above the window and is cut off.
    layout.view = {x, height - h80 + 1, width, h80};
    layout.statusTop = h80;
    // A view without rows has no line ratio: it shows no status line.
    layout.statusShown = h80 > 0;
    layout.statusLine = h80 > 0 ? (height / h80) * statusLineSpacing : 0.0;
    layout.aspect = aspectRatio(width, h80);
    return layout;
}

ViewportRect transferFunctionViewport(int x, int y, int width, int height)
{
    return {x, y, width, transferFunctionWindowHeight(height)};
}

ProjectionExtent projectionExtent(float a)
{
    const float k = visibleHalfExtent;
    if (a >= 1.0f)
        return {-k * a, k * a, -k, k};
    return {-k, k, -k / a, k / a};
}

Frustum perspectiveFrustum(float aspect)
{
    const ProjectionExtent e = projectionExtent(aspect);
    // By similar triangles an extent at distance 15 shrinks to 0.1 / 15 of its size on the near
    // plane, so 0.7 becomes about 0.0047.
    const double scale = perspectiveNear / extentDistance;
    return {
        e.left * scale, e.right * scale, e.bottom * scale, e.top * scale, perspectiveNear, perspectiveFar};
}

namespace {
// low at 0 and high at 1 exactly, so that the window's projection stays what it was.
double interpolate(double low, double high, double fraction) { return low * (1.0 - fraction) + high * fraction; }
}   // namespace

ProjectionBounds partOfView(double left, double right, double bottom, double top, const ViewPart& part)
{
    return {interpolate(left, right, part.left), interpolate(left, right, part.right),
        interpolate(bottom, top, part.bottom), interpolate(bottom, top, part.top)};
}

bool mapToTransferFunction(int x, int y, int viewportX, int viewportWidth, int viewportHeight,
    int tfViewportHeight, float tfWorldWidth, float tfWorldHeight, TransferFunctionPoint& point)
{
    if (viewportWidth <= 0 || tfViewportHeight <= 0)
        return false;
    point.u = static_cast<float>(x - viewportX) / static_cast<float>(viewportWidth) * tfWorldWidth;
    // Pointer rows count down from the top, so the distance to the bottom edge is the height: with
    // a viewport of 600 rows and a window of 120, y = 540 gives 60 / 120, half the window's
    // height.
    point.v = std::fabs(static_cast<float>(y - viewportHeight)) / static_cast<float>(tfViewportHeight) *
        tfWorldHeight;
    return true;
}

RenderViewLayout currentRenderViewLayout()
{
    const WindowState& w = windowState;
    return renderViewLayout(
        w.viewportX, w.viewportY, w.viewportWidth, w.viewportHeight, renderState.showTransferFunction == 1);
}
