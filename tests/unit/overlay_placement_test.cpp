// Where an overlay's voxels lie among a volume's: through both scans' millimetres (RAS and LPS
// told apart), or voxel for voxel on the same grid; and the indices its colours take.
#include "overlay/overlay_placement.h"

#include <gtest/gtest.h>

namespace {

// A volume of the sizes whose file axes are its own, placed in system with the file's voxel
// steps along axes from origin.
Volume placedVolume(int sx, int sy, int sz, const std::string& system, const ScanPoint& origin,
    const std::array<ScanPoint, 3>& axes)
{
    Volume volume;
    volume.sizeX = sx;
    volume.sizeY = sy;
    volume.sizeZ = sz;
    // The cast comes first so that the whole product is computed in size_t rather than int.
    volume.samples.assign(size_t(sx) * sy * sz, 0);
    volume.scan.geometry.fileSize = {sx, sy, sz};
    volume.scan.geometry.placement.system = system;
    volume.scan.geometry.placement.origin = origin;
    volume.scan.geometry.placement.axes = axes;
    return volume;
}

// Steps of 1 mm along each coordinate axis, so with origin 0 a voxel's index is also its position
// in millimetres.
const std::array<ScanPoint, 3> unitAxes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

}   // namespace

TEST(OverlayPlacement, TheOverlaysVoxelIsTheOneNearestInMillimetres)
{
    const Volume volume = placedVolume(20, 20, 20, "RAS", {0, 0, 0}, unitAxes);
    // For the 2 mm row, voxel (11, 10, 0) lies at those millimetres; (11 - 0.5) / 2 = 5.25, (10 -
    // 0.5) / 2 = 4.75 and (0 - 0.5) / 2 = -0.25 round to 5, 5 and 0. LPS has x and y reversed
    // against RAS, so RAS (3, 4, 5) is LPS (-3, -4, 5), and from origin (-19, -19, 0) that is
    // voxel (16, 15, 5). In the shifted row z becomes 5 - 10 = -5, outside the overlay.
    const struct {
        const char* what;
        Volume overlay;
        int voxel[3];
        bool inside;
        int expected[3];
    } cases[] = {
        {"the same grid", placedVolume(20, 20, 20, "RAS", {0, 0, 0}, unitAxes), {3, 4, 5}, true, {3, 4, 5}},
        {"2 mm voxels half a millimetre on",
            placedVolume(10, 10, 10, "RAS", {0.5, 0.5, 0.5}, {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}),
            {11, 10, 0}, true, {5, 5, 0}},
        {"the same place in LPS",
            placedVolume(20, 20, 20, "LPS", {0, 0, 0}, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}), {3, 4, 5},
            true, {3, 4, 5}},
        {"LPS axes along RAS ones run the other way",
            placedVolume(20, 20, 20, "LPS", {-19, -19, 0}, unitAxes), {3, 4, 5}, true, {16, 15, 5}},
        {"shifted by 10 mm in z", placedVolume(20, 20, 20, "RAS", {0, 0, 10}, unitAxes), {3, 4, 5}, false,
            {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayPlacement placement;
        ASSERT_EQ(placeOverlay(volume, c.overlay, placement), "");
        // Starts from impossible indices, so a result reported as inside without being filled in
        // would show.
        int found[3] = {-1, -1, -1};
        ASSERT_EQ(overlayVoxelOf(placement, c.overlay, c.voxel, found), c.inside);
        if (c.inside) {
            EXPECT_EQ(std::vector<int>(found, found + 3), std::vector<int>(c.expected, c.expected + 3));
        }
    }
}

TEST(OverlayPlacement, OverlaysThatCannotBePlacedAreRefusedWithTheReason)
{
    const Volume volume = placedVolume(20, 20, 20, "RAS", {0, 0, 0}, unitAxes);
    // Two things combine here: the grid has one slice fewer and no coordinate system is named.
    // Either alone does not lead to this message.
    Volume unplaced = placedVolume(20, 20, 19, "", {0, 0, 0}, unitAxes);
    Volume otherSystem = placedVolume(20, 20, 20, "LAS", {0, 0, 0}, unitAxes);
    // The first two axes are the same, so the three lie in one plane and millimetres cannot be
    // turned back into voxel indices.
    Volume flat = placedVolume(20, 20, 20, "RAS", {0, 0, 0}, {{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}});
    OverlayPlacement placement;
    EXPECT_EQ(placeOverlay(volume, unplaced, placement),
        "its grid (20 x 20 x 19 voxels of 1 x 1 x 1) is not the volume's (20 x 20 x 20 voxels of 1 x 1 x 1), "
        "and the "
        "files do not say where their voxels lie");
    EXPECT_EQ(placeOverlay(volume, otherSystem, placement), "its coordinates are LAS, the volume's RAS");
    EXPECT_EQ(placeOverlay(volume, flat, placement), "its axes do not span space");
    // With 20 slices the grids agree, and the overlay is accepted voxel for voxel although its
    // system is still empty. The samples are resized to go with the new size.
    unplaced.sizeZ = 20;
    unplaced.samples.resize(20 * 20 * 20);
    EXPECT_EQ(placeOverlay(volume, unplaced, placement), "") << "the same grid needs no placement";
}

TEST(OverlayPlacement, ResamplingCountsTheVolumesVoxelsInsideTheOverlay)
{
    const Volume volume = placedVolume(20, 20, 20, "RAS", {0, 0, 0}, unitAxes);
    // Volume x 15 to 19 falls on overlay x 0 to 4. The overlay's other five columns lie beyond the
    // volume and are not counted, which leaves 5 * 20 * 20 = 2000.
    Volume overlay = placedVolume(10, 20, 20, "RAS", {15, 0, 0}, unitAxes);
    overlay.values.samples.assign(overlay.voxelCount(), 1);
    overlay.values.step = 3.0;   // every voxel holds 3
    OverlayPlacement placement;
    ASSERT_EQ(placeOverlay(volume, overlay, placement), "");
    OverlayColors colors;
    colors.byLabel = true;
    const ResampledOverlay resampled = resampleOverlay(volume, overlay, placement, colors);
    EXPECT_EQ(resampled.inside, size_t(5 * 20 * 20));   // x 15 .. 19
    // Voxel 14 is just outside the overlay and takes index 0, the same index as the value zero.
    EXPECT_EQ(resampled.indices[volume.indexOf(14, 3, 3)], 0);
    EXPECT_EQ(resampled.indices[volume.indexOf(15, 3, 3)], 3);
}

TEST(OverlayColors, LabelsAreTheirOwnIndexAndTheColourMapSpansTheValuesOtherThanZero)
{
    OverlayColors labels;
    labels.byLabel = true;
    EXPECT_EQ(labels.indexOf(0.0), 0);
    EXPECT_EQ(labels.indexOf(117.0), 117);
    // A fraction is not rounded to a label, and 65536 is out of range; both fall back to index 0.
    EXPECT_EQ(labels.indexOf(2.5), 0) << "no label";
    EXPECT_EQ(labels.indexOf(65536.0), 0);
    OverlayColors map;
    // Index 0 is kept for the value zero, so the range 10 to 20 spreads over 1 to colorMapColors.
    // A value below the range, such as -5, is clamped to 1 and does not turn into 0.
    map.low = 10.0;
    map.high = 20.0;
    EXPECT_EQ(map.indexOf(0.0), 0);
    EXPECT_EQ(map.indexOf(10.0), 1);
    EXPECT_EQ(map.indexOf(20.0), colorMapColors);
    EXPECT_EQ(map.indexOf(-5.0), 1);
    EXPECT_EQ(colorMapColor(0.0), (OverlayColor{0, 0, 255, 255}));
    EXPECT_EQ(colorMapColor(0.5), (OverlayColor{0, 255, 0, 255}));
    EXPECT_EQ(colorMapColor(1.0), (OverlayColor{255, 0, 0, 255}));
}
