// Reading a volume in the real pictures: the window maps the slice's and MIP's densities as
// (d - low) / (high - low), the voxel the pointer names is the one drawn under it, the slice
// view's edge labels name the sides a marker volume shows there, and each standard view turns
// the marker's expected side to the eye.
#include "tests/gl/render_fixture.h"

#include "app/density_window.h"
#include "app/slice_pointer.h"
#include "app/view_controls.h"
#include "app/window_presets.h"
#include "import/scan_volume.h"
#include "render/orientation.h"
#include "tests/support/temp_folder.h"
#include "tools/scan_files.h"
#include "textures/value_texture.h"

#include <map>

using namespace render_test;

namespace {

class RenderReading : public RenderFixture {
protected:
    void TearDown() override
    {
        setWindow(DensityWindow());
        RenderFixture::TearDown();
    }

    static void setWindow(const DensityWindow& w)
    {
        setUniformFloat(uniform::windowLow, w.low);
        setUniformFloat(uniform::windowHigh, w.high);
    }

    void showSlice(int direction, float position)
    {
        setUniformInt(uniform::modi, 0);
        renderState.sliceDirection = direction;
        renderState.slicePosition = position;
    }

    // The voxel the pointer would name at a pixel of the slice frame (rows from the bottom).
    bool voxelAt(int x, int row, int voxel[3]) const
    {
        const SliceQuad quad = computeSliceQuad(renderState.sliceDirection, renderState.slicePosition, rayCaster->grid);
        return voxelUnderPointer(x, viewSize - 1 - row, viewSize, viewSize, 1.0f, quad, rayCaster->grid, voxel);
    }
};

float windowedGrey(float density, const DensityWindow& w)
{
    return 255.0f * std::clamp((density - w.low) / (w.high - w.low), 0.0f, 1.0f);
}

const DensityWindow windows[] = {{0.25f, 0.75f}, {-0.5f, 0.5f}, {0.6f, 0.8f}};

}   // namespace

// A ramp along x, one value per voxel: every pixel of the slice shows its voxel's density
// through the window; the default window gives the first picture back exactly.
TEST_F(RenderReading, TheWindowMapsTheSlicesDensitiesAndItsResetRestoresThePicture)
{
    const int size = 32;
    uploadVolume(size, 4, 4, [](float u, float, float) { return (u * size - 0.5f) / (size - 1); });
    sampleNearest();
    showSlice(2, 0.5f);
    const Image first = drawSliceFrame();
    for (const DensityWindow& w : windows) {
        SCOPED_TRACE(w.low);
        setWindow(w);
        const Image image = drawSliceFrame();
        int checked = 0;
        for (int x = 0; x < viewSize; x += 3) {
            int voxel[3];
            if (!voxelAt(x, viewSize / 2, voxel))
                continue;
            const float density = currentVolume.density(voxel[0], voxel[1], voxel[2]);
            EXPECT_NEAR(image.grey(x, viewSize / 2), windowedGrey(density, w), 1.0f) << x;
            ++checked;
        }
        EXPECT_GT(checked, 50);
    }
    setWindow(DensityWindow());
    EXPECT_EQ(drawSliceFrame().rgba, first.rgba);
}

// MIP shows the window of each ray's largest density; X-ray changes with the window too, and
// both come back exactly with the default window.
TEST_F(RenderReading, TheWindowMapsMipAndChangesXRayAndItsResetRestoresBoth)
{
    uploadVolume(48, 48, 48, coneBall(0.5f));
    for (int method : {2, 1}) {
        SCOPED_TRACE(method);
        setMethod(method);
        const Image first = renderFrame();
        for (const DensityWindow& w : windows) {
            setWindow(w);
            const Image image = renderFrame();
            EXPECT_NE(image.rgba, first.rgba);
            if (method != 2)
                continue;
            // The first picture's grey is the ray's largest density, to within half a grey;
            // pixels without a ray (grey 0 outside the box) stay black under any window.
            const float slack = 0.5f / (w.high - w.low) + 1.0f;
            int worst = 0;
            for (int y = 0; y < viewSize; y += 2)
                for (int x = 0; x < viewSize; x += 2) {
                    if (first.grey(x, y) == 0)
                        continue;
                    const float expected = windowedGrey(first.grey(x, y) / 255.0f, w);
                    worst = std::max(worst, int(std::ceil(std::fabs(image.grey(x, y) - expected) - slack)));
                }
            EXPECT_LE(worst, 0) << w.low << " .. " << w.high;
        }
        setWindow(DensityWindow());
        EXPECT_EQ(renderFrame().rgba, first.rgba);
    }
}

// A CT scan opened directly, a ramp along x of -1024 to 1226 HU past its cal_max 976: the
// initial window (its cal_min to cal_max) is the view's window, no clip. At it the slice shows
// each voxel's value through the window and the voxels beyond it white; widened to twice its
// width, the slice and MIP show those voxels apart, brighter than the window's top.
TEST_F(RenderReading, AScansValuesBeyondItsInitialWindowShowWhenTheWindowWidens)
{
    TempFolder dir{"kestrane_values_view"};
    ScanFile scan;
    scan.type = SampleType::Int16;
    scan.size = {16, 8, 8, 1};
    scan.slope = 1.0;
    scan.intercept = -1024.0;
    scan.calMin = -1024.0;
    scan.calMax = 976.0;
    for (int n = 0; n < 16 * 8 * 8; ++n)
        scan.values.push_back(150 * (n % 16));
    const std::string path = (dir / "ramp.nii").string();
    writeNiftiFile(path, scan);
    // The fixture's volumes after this one are uploaded without values: none is left behind.
    struct Restore {
        ~Restore()
        {
            currentVolume = Volume();
            uploadValueTexture(currentVolume, false);
            sendUniformFloat(uniform::valueDensityScale, 1.0f);
            sendUniformFloat(uniform::valueDensityOffset, 0.0f);
            sendUniformInt(uniform::modi, 1);
            renderState.interpolation = 0;
        }
    } restore;
    std::string error;
    renderState.interpolation = 1;   // each pixel one voxel's value, in every texture
    testing::internal::CaptureStdout();
    ASSERT_TRUE(readAndUploadVolume(path, error, readScanVolumeFile)) << error;
    testing::internal::GetCapturedStdout();
    ASSERT_DOUBLE_EQ(currentVolume.scan.windowLow, -1024.0);
    ASSERT_DOUBLE_EQ(currentVolume.scan.windowHigh, 976.0);
    rayCaster->grid = volumeGridOf(currentVolume);
    sendVoxelShape(currentVolume);
    const auto densityOf = [](const int voxel[3]) {
        const double value = currentVolume.values.valueAt(currentVolume.indexOf(voxel[0], voxel[1], voxel[2]));
        return float((value + 1024.0) / 2000.0);
    };
    showSlice(2, 0.5f);
    // The initial window, one twice as wide, and one typed in HU (width 4000 at level 1000).
    DensityWindow typed;
    ASSERT_TRUE(windowOfValues(4000.0, 1000.0, currentVolume.scan, typed));
    // The values in a texture of the whole volume, then (as a volume whose texture does not fit
    // has them) in the two slices around the one shown.
    const DensityWindow sliceWindows[] = {DensityWindow(), DensityWindow{0.0f, 2.0f}, typed};
    for (int pass = 0; pass < 6; ++pass) {
        const DensityWindow& w = sliceWindows[pass % 3];
        if (pass == 3)
            uploadValueTexture(currentVolume, false);
        SCOPED_TRACE(std::to_string(pass) + ": " + std::to_string(w.high));
        setWindow(w);
        const Image image = drawSliceFrame();
        int beyond = 0;
        for (int x = 0; x < viewSize; x += 3) {
            int voxel[3];
            if (!voxelAt(x, viewSize / 2, voxel))
                continue;
            const float density = densityOf(voxel);
            EXPECT_NEAR(image.grey(x, viewSize / 2), windowedGrey(density, w), 1.0f) << x;
            beyond += density > 1.0f;
            if (density > 1.0f && w.high > 1.0f) {
                EXPECT_GT(image.grey(x, viewSize / 2), windowedGrey(1.0f, w) + 5.0f) << x;
            }
        }
        EXPECT_GT(beyond, 5);
    }
    // MIP along z: the brightest column, 1226 HU, is white at the initial window and its own
    // grey at the wider one.
    setUniformInt(uniform::modi, 1);
    setMethod(2);
    uploadValueTexture(currentVolume, true);
    for (const DensityWindow& w : {DensityWindow(), DensityWindow{0.0f, 2.0f}, DensityWindow{0.0f, 8.0f}}) {
        setWindow(w);
        const Image image = renderFrame();
        int brightest = 0;
        for (int y = 0; y < viewSize; ++y)
            for (int x = 0; x < viewSize; ++x)
                brightest = std::max(brightest, int(image.grey(x, y)));
        EXPECT_NEAR(brightest, windowedGrey(2250.0f / 2000.0f, w), 2.0f) << w.high;
    }
}

// Every voxel a different value: where the pointer names a voxel, the slice shows its value.
TEST_F(RenderReading, ThePointersVoxelIsTheOneDrawnUnderIt)
{
    const int sx = 5, sy = 4, sz = 3;
    uploadVolume(sx, sy, sz, [](float u, float v, float w) {
        const int index = int(u * sx) + sx * (int(v * sy) + sy * int(w * sz));
        return (index + 1) / float(sx * sy * sz + 1);
    });
    sampleNearest();
    for (int direction : {0, 1, 2}) {
        for (float position : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::to_string(direction) + " at " + std::to_string(position));
            showSlice(direction, position);
            const Image image = drawSliceFrame();
            int checked = 0;
            for (int row = 8; row < viewSize; row += 16)
                for (int x = 8; x < viewSize; x += 16) {
                    int voxel[3];
                    if (!voxelAt(x, row, voxel))
                        continue;
                    const float density = currentVolume.density(voxel[0], voxel[1], voxel[2]);
                    EXPECT_NEAR(image.grey(x, row), density * 255.0f, 1.0f) << x << ", " << row;
                    ++checked;
                }
            EXPECT_GT(checked, 20);
        }
    }
}

namespace {

// Known sides: the patient's left (high x) 0.3, the front (high y) 0.6, the head (low z) 0.9.
float sideMarker(float u, float v, float w)
{
    return std::max({u > 0.75f ? 0.3f : 0.0f, v > 0.75f ? 0.6f : 0.0f, w < 0.25f ? 0.9f : 0.0f});
}

const std::map<std::string, float> markerDensity = {
    {"L", 0.3f}, {"A", 0.6f}, {"S", 0.9f}, {"R", 0.0f}, {"P", 0.0f}, {"I", 0.0f}};

}   // namespace

TEST_F(RenderReading, EdgeLabelsNameTheSidesTheMarkerShowsThere)
{
    uploadVolume(32, 32, 32, sideMarker);
    const int centre = viewSize / 2;
    const int inset = int(0.4f * viewSize / 1.4f);   // 80 % of the way to the slice's edge
    for (int direction : {0, 1, 2}) {
        SCOPED_TRACE(direction);
        showSlice(direction, 0.5f);
        const Image image = drawSliceFrame();
        const EdgeLabels labels = sliceEdgeLabels(direction, true);
        EXPECT_NEAR(image.grey(centre - inset, centre), markerDensity.at(labels.left) * 255, 2) << labels.left;
        EXPECT_NEAR(image.grey(centre + inset, centre), markerDensity.at(labels.right) * 255, 2) << labels.right;
        EXPECT_NEAR(image.grey(centre, centre + inset), markerDensity.at(labels.top) * 255, 2) << labels.top;
        EXPECT_NEAR(image.grey(centre, centre - inset), markerDensity.at(labels.bottom) * 255, 2) << labels.bottom;
    }
}

namespace {

// Three small balls on the marker's known sides: left 0.3, front 0.6, head 0.9.
float ballMarker(float u, float v, float w)
{
    auto ball = [&](float x, float y, float z, float density) {
        const float d = std::sqrt((u - x) * (u - x) + (v - y) * (v - y) + (w - z) * (w - z));
        return d < 0.1f ? density : 0.0f;
    };
    return std::max({ball(0.88f, 0.5f, 0.5f, 0.3f), ball(0.5f, 0.88f, 0.5f, 0.6f), ball(0.5f, 0.5f, 0.12f, 0.9f)});
}

// The mean offset from the picture's centre (x right, y up) of the pixels of one ball's grey.
bool ballOffset(const Image& image, float density, float& dx, float& dy)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (std::abs(image.grey(x, y) - density * 255.0f) < 6.0f) {
                sx += x - image.width / 2;
                sy += y - image.height / 2;
                ++n;
            }
    dx = n > 0 ? float(sx / n) : 0.0f;
    dy = n > 0 ? float(sy / n) : 0.0f;
    return n > 20;
}

enum Place { Centre, OnTheLeft, OnTheRight, Above };

}   // namespace

TEST_F(RenderReading, EachStandardViewTurnsItsSideOfTheMarkerToTheEye)
{
    uploadVolume(48, 48, 48, ballMarker);
    struct Case {
        StandardView view;
        int facingAxis;
        float facingCoordinate;   // of the box face the centre's ray enters
        Place left, front, head;
    } const cases[] = {
        {StandardView::Anterior, 1, 1.0f, OnTheRight, Centre, Above},
        {StandardView::Posterior, 1, 0.0f, OnTheLeft, Centre, Above},
        {StandardView::Left, 0, 1.0f, Centre, OnTheLeft, Above},
        {StandardView::Right, 0, 0.0f, Centre, OnTheRight, Above},
        {StandardView::Superior, 2, 0.0f, OnTheLeft, Above, Centre},
        {StandardView::Inferior, 2, 1.0f, OnTheRight, Above, Centre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.view));
        standardViewRotation(c.view, cameraLookAt(*camera->zoom, translation), rotation);
        rayCaster->entryExitDirty = true;
        const Image image = renderFrame();
        const Image entry = readRectangleTexture(rayCaster->entryTexture);
        const Rgba facing = entry.at(entry.width / 2, entry.height / 2);
        EXPECT_NEAR(facing[c.facingAxis] / 255.0f, c.facingCoordinate, 0.02f);
        const std::pair<float, Place> balls[] = {{0.3f, c.left}, {0.6f, c.front}, {0.9f, c.head}};
        for (const auto& [density, place] : balls) {
            float dx = 0, dy = 0;
            ASSERT_TRUE(ballOffset(image, density, dx, dy)) << density;
            const float expectedX = place == OnTheRight ? 1.0f : place == OnTheLeft ? -1.0f : 0.0f;
            const float expectedY = place == Above ? 1.0f : 0.0f;
            EXPECT_NEAR(dx / 40.0f, expectedX, 0.5f) << density;
            EXPECT_NEAR(dy / 40.0f, expectedY, 0.5f) << density;
        }
    }
}
