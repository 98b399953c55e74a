#include "render/camera.h"

#include <gtest/gtest.h>

namespace {

// The "Zoom" control may pass through the centre; the camera never stands in it and stops at
// the far plane on either side.
TEST(CameraZoom, ControlValueBecomesTheNearestAllowedZoomOfItsSign)
{
    struct Case {
        float control, camera, expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f},
        {-1.5f, 1.0f, -1.5f},    // the opposite diagonal
        {0.04f, 0.1f, 0.1f},     // inside the centre: held at its edge
        {-0.04f, 0.1f, -0.1f},   // past the centre: the other side
        {0.0f, 0.1f, 0.1f},      // exactly 0 keeps the side the camera is on
        {0.0f, -0.1f, -0.1f},
        {9.0f, 1.0f, 4.0f},
        {-9.0f, 1.0f, -4.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cameraZoomFor(c.control, c.camera), c.expected) << c.control << " from " << c.camera;
}

TEST(CameraZoom, AllowedZoomsHaveASizeFromMinToMax)
{
    for (float zoom : {0.1f, 1.0f, 4.0f, -0.1f, -4.0f})
        EXPECT_TRUE(isCameraZoom(zoom)) << zoom;
    for (float zoom : {0.0f, 0.05f, -0.05f, 4.5f, -4.5f, 1e30f})
        EXPECT_FALSE(isCameraZoom(zoom)) << zoom;
}

}   // namespace
