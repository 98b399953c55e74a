// The four-view layout on the real window ("-layout four"): the axial, coronal and sagittal
// slices and the 3D view each in a quadrant of the render view; a click in a slice moves the
// other two through the voxel clicked, the wheel and the Page and arrow keys move one slice.
// Screenshots (Ctrl+G) hold the views without their overlays, so that a change of one slice
// shows in its own quadrant only.
#include "tests/system/demo_head_run.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The quadrants in the layout's order: top left, top right, bottom left, bottom right.
enum { axial, coronal, sagittal, volume };

constexpr int sizeX = 40, sizeY = 40, sizeZ = 30;

// A rectangle split as the layout splits the render view (rows top to bottom).
void quadrantOf(int left, int width, int height, int q, int& x, int& y, int& w, int& h)
{
    const int leftWidth = width / 2, topHeight = height - height / 2;
    x = left + (q % 2 == 0 ? 0 : leftWidth);
    y = q < 2 ? 0 : topHeight;
    w = q % 2 == 0 ? leftWidth : width - leftWidth;
    h = q < 2 ? topHeight : height / 2;
}

// A screenshot of the render view.
struct Shot {
    Image image;
    void quadrant(int q, int& x, int& y, int& w, int& h) const
    {
        quadrantOf(0, image.width, image.height, q, x, y, w, h);
    }
    // The middle half of the quadrant each way (clear of the status line), as grey levels.
    std::vector<int> middle(int q) const
    {
        int x, y, w, h;
        quadrant(q, x, y, w, h);
        std::vector<int> grey;
        for (int row = y + h / 4; row < y + 3 * h / 4; ++row)
            for (int column = x + w / 4; column < x + 3 * w / 4; ++column)
                grey.push_back(image.pixel(column, row)[0]);
        return grey;
    }
    int centreGrey(int q) const
    {
        int x, y, w, h;
        quadrant(q, x, y, w, h);
        return image.pixel(x + w / 2, y + h / 2)[0];
    }
    int brightest(int q) const
    {
        const std::vector<int> grey = middle(q);
        return grey.empty() ? 0 : *std::max_element(grey.begin(), grey.end());
    }
};

// The program on a volume of sizeX x sizeY x sizeZ in the four-view layout.
struct FourRun : DemoHeadRun {
    int shots = 0;

    explicit FourRun(const std::vector<uint16_t>& samples,
        std::vector<std::string> args = {"-viewcontrols", "on", "-layout", "four", "-datafile", "head.dat"})
        : DemoHeadRun(args, [&samples](const std::string& path) { writeDatFile(path, sizeX, sizeY, sizeZ, samples); })
    {
    }

    void quadrant(int q, int& x, int& y, int& w, int& h) const { quadrantOf(left, width - left, height, q, x, y, w, h); }
    int centreX(int q) const
    {
        int x, y, w, h;
        quadrant(q, x, y, w, h);
        return x + w / 2;
    }
    int centreY(int q) const
    {
        int x, y, w, h;
        quadrant(q, x, y, w, h);
        return y + h / 2;
    }

    // A Ctrl+G screenshot, read back.
    Shot shoot()
    {
        const std::string name = "Kestrane000" + std::to_string(shots++) + ".png";
        app.key("ctrl+g");
        const std::string line = "- Screenshot saved.\n";
        for (int attempt = 0; attempt < 100 && savedCount(line) < shots; ++attempt)
            app.settle();
        return Shot{readPng(app.path(name))};
    }

    int savedCount(const std::string& line) const
    {
        const std::string out = app.output();
        int count = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
            ++count;
        return count;
    }

    void wheelOver(int q, int xdotoolButton, bool shift = false)
    {
        app.moveTo(centreX(q), centreY(q));
        if (shift)
            app.holdKey("shift", true);
        app.click(centreX(q), centreY(q), xdotoolButton);
        if (shift)
            app.holdKey("shift", false);
        app.settle();
    }

    void keyOver(int q, const std::string& key)
    {
        app.moveTo(centreX(q), centreY(q));
        app.key(key);
        app.settle();
    }
};

std::vector<uint16_t> shape(VolumeShape kind) { return makeVolumeShape(kind, sizeX, sizeY, sizeZ); }

// Dark but for a rod along z at x = 10, y = 28: the centre slices across x and y miss it.
std::vector<uint16_t> rod()
{
    std::vector<uint16_t> samples(size_t(sizeX) * sizeY * sizeZ, 0);
    for (int z = 0; z < sizeZ; ++z)
        samples[(size_t(z) * sizeY + 28) * sizeX + 10] = 4095;
    return samples;
}

int litShare(const std::vector<int>& grey)
{
    const long lit = std::count_if(grey.begin(), grey.end(), [](int g) { return g > 10; });
    return grey.empty() ? 0 : int(100 * lit / long(grey.size()));
}

}   // namespace

TEST(FourViews, TheRenderViewShowsThreeSlicesAndTheVolume)
{
    FourRun run(shape(VolumeShape::Demo));
    ASSERT_GT(run.left, 0);
    const Shot shot = run.shoot();
    ASSERT_FALSE(shot.image.empty());
    EXPECT_EQ(shot.image.width, run.width - run.left);
    for (int q = axial; q <= volume; ++q)
        EXPECT_GT(litShare(shot.middle(q)), 20) << "quadrant " << q;
    EXPECT_NE(shot.middle(axial), shot.middle(coronal));
    EXPECT_NE(shot.middle(coronal), shot.middle(sagittal));
    EXPECT_TRUE(run.panel.statusShows("head.dat"));
    EXPECT_EQ(run.app.errors().find("layout"), std::string::npos) << run.app.errors();
    EXPECT_NE(run.app.output().find("\n\n  Mouse and keys in a slice of the four views:\n"), std::string::npos)
        << run.app.output();
}

TEST(FourViews, AnotherLayoutIsRefusedAndTheSingleViewApplies)
{
    AppRun app({"-layout", "three"});
    EXPECT_TRUE(app.waitForError(
        "+ The layout \"three\" is neither \"one\" nor \"four\": the single view applies.\n"))
        << app.errors();
    EXPECT_TRUE(app.running());
}

TEST(FourViews, AClickInOneSliceMovesTheOtherTwoThroughTheVoxel)
{
    FourRun run(rod());
    ASSERT_GT(run.left, 0);
    const Shot before = run.shoot();
    ASSERT_FALSE(before.image.empty());
    EXPECT_LT(before.brightest(coronal), 10);
    EXPECT_LT(before.brightest(sagittal), 10);
    // The rod's dot in the axial slice, found in the picture and clicked.
    int x, y, w, h, dotX = -1, dotY = -1, most = 0;
    before.quadrant(axial, x, y, w, h);
    for (int row = y + 20; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            if (before.image.pixel(column, row)[0] > most) {
                most = before.image.pixel(column, row)[0];
                dotX = column;
                dotY = row;
            }
    ASSERT_GT(most, 100);
    run.app.click(run.left + dotX, dotY);
    run.app.settle();
    const Shot after = run.shoot();
    EXPECT_GT(after.brightest(coronal), 100) << "the coronal slice passes through the rod";
    EXPECT_GT(after.brightest(sagittal), 100) << "the sagittal slice passes through the rod";
    EXPECT_EQ(after.middle(axial), before.middle(axial)) << "the clicked slice stays";
}

TEST(FourViews, TheWheelAndTheKeysMoveTheSliceUnderThePointerOnly)
{
    // A ramp along x: the sagittal slice's grey tells which slice it is.
    FourRun run(shape(VolumeShape::Ramp));
    ASSERT_GT(run.left, 0);
    const Shot first = run.shoot();
    ASSERT_FALSE(first.image.empty());
    const int start = first.centreGrey(sagittal);
    const double perSlice = 255.0 * sizeX / ((sizeX - 1) * (sizeX - 1));

    run.wheelOver(sagittal, 4);
    const Shot stepped = run.shoot();
    EXPECT_NEAR(stepped.centreGrey(sagittal) - start, perSlice, 2.0);
    for (int q : {axial, coronal, volume})
        EXPECT_EQ(stepped.middle(q), first.middle(q)) << "quadrant " << q;

    run.wheelOver(sagittal, 5, true);
    EXPECT_NEAR(run.shoot().centreGrey(sagittal) - start, -9 * perSlice, 2.0) << "Shift: ten slices";
    run.keyOver(sagittal, "Page_Up");
    run.keyOver(sagittal, "shift+Up");
    run.keyOver(sagittal, "Left");
    EXPECT_NEAR(run.shoot().centreGrey(sagittal) - start, perSlice, 2.0) << "-9 + 1 + 10 - 1";
    // Over the 3D view the keys move no slice.
    run.keyOver(volume, "Page_Up");
    EXPECT_NEAR(run.shoot().centreGrey(sagittal) - start, perSlice, 2.0);
    EXPECT_TRUE(run.app.running());
}

TEST(FourViews, CtrlWheelZoomsAMiddleDragPansASliceAndRGivesItsWholeViewBack)
{
    FourRun run(shape(VolumeShape::Demo));
    ASSERT_GT(run.left, 0);
    const Shot first = run.shoot();
    ASSERT_FALSE(first.image.empty());
    run.app.moveTo(run.centreX(axial) + 30, run.centreY(axial));
    run.app.holdKey("ctrl", true);
    run.app.click(run.centreX(axial) + 30, run.centreY(axial), 4);
    run.app.click(run.centreX(axial) + 30, run.centreY(axial), 4);
    run.app.holdKey("ctrl", false);
    run.app.settle();
    const Shot zoomed = run.shoot();
    EXPECT_NE(zoomed.middle(axial), first.middle(axial));
    for (int q : {coronal, sagittal, volume})
        EXPECT_EQ(zoomed.middle(q), first.middle(q)) << "quadrant " << q << ": the slice stays";
    run.keyOver(axial, "r");
    EXPECT_EQ(run.shoot().middle(axial), first.middle(axial));

    run.app.drag(run.centreX(coronal), run.centreY(coronal), run.centreX(coronal) + 40, run.centreY(coronal) + 20, 2);
    run.app.settle();
    const Shot panned = run.shoot();
    EXPECT_NE(panned.middle(coronal), first.middle(coronal));
    EXPECT_EQ(panned.middle(axial), first.middle(axial));
    run.keyOver(coronal, "r");
    EXPECT_EQ(run.shoot().middle(coronal), first.middle(coronal));
    EXPECT_TRUE(run.app.running());
}

// The single slice view scrolls too, with the view controls on.
TEST(SliceView, TheWheelAndThePageKeysMoveTheSliceWithTheSwitch)
{
    FourRun run(shape(VolumeShape::Ramp), {"-viewcontrols", "on", "-datafile", "head.dat"});
    ASSERT_GT(run.left, 0);
    const int middleX = run.left + (run.width - run.left) / 2, middleY = run.height / 2;
    const Shot first = run.shoot();
    ASSERT_FALSE(first.image.empty());
    const int start = first.image.pixel(first.image.width / 2, first.image.height / 2)[0];
    EXPECT_EQ(start, 0) << "the first X slice of the ramp";
    run.app.click(middleX, middleY, 4);
    run.app.settle();
    run.app.moveTo(middleX, middleY);
    run.app.key("shift+Page_Up");
    run.app.settle();
    const Shot moved = run.shoot();
    const double perSlice = 255.0 * sizeX / ((sizeX - 1) * (sizeX - 1));
    EXPECT_NEAR(moved.image.pixel(moved.image.width / 2, moved.image.height / 2)[0], 11 * perSlice, 8.0);
}

// "f" over a view gives it the whole render area, the screenshot holding it alone; "f" again
// gives the four views back as they were.
TEST(FourViews, FFillsTheRenderAreaWithTheViewUnderThePointerAndBack)
{
    FourRun run(shape(VolumeShape::Ramp));
    ASSERT_GT(run.left, 0);
    const Shot first = run.shoot();
    ASSERT_FALSE(first.image.empty());
    const int grey = first.centreGrey(sagittal);
    run.keyOver(sagittal, "f");
    const Shot sagittalOnly = run.shoot();
    ASSERT_EQ(sagittalOnly.image.width, first.image.width);
    // One slice across the ramp: one grey over the middle of the area, where the axial and
    // coronal slices would show the ramp.
    const Image& image = sagittalOnly.image;
    const int w = image.width, h = image.height;
    EXPECT_NEAR(image.pixel(w / 2, h / 2)[0], grey, 1);
    int off = 0, lit = 0;
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const int g = image.pixel(x, y)[0];
            lit += g > 0;
            off += g > 0 && std::abs(g - grey) > 1;
        }
    EXPECT_GT(lit, w * h / 8);
    EXPECT_EQ(off, 0);
    run.wheelOver(axial, 4);   // the wheel still scrolls the maximised slice, wherever it is
    EXPECT_GT(run.shoot().image.pixel(w / 2, h / 2)[0], grey);
    run.wheelOver(axial, 5);
    run.keyOver(axial, "f");
    EXPECT_EQ(run.shoot().image.rgba, first.image.rgba);

    run.keyOver(volume, "f");
    const Shot volumeOnly = run.shoot();
    EXPECT_NE(volumeOnly.image.rgba, first.image.rgba);
    EXPECT_GT(litShare(volumeOnly.middle(axial)), 20) << "the 3D view's picture over the whole area";
    run.keyOver(volume, "F");
    EXPECT_EQ(run.shoot().image.rgba, first.image.rgba);
    EXPECT_TRUE(run.app.running());
}

// A NIfTI scan placed with an offset and anisotropic spacing: the readout under the pointer
// has a second line, its millimetres; the same samples without a matrix have none.
struct ScanReadoutRun : DemoHeadRun {
    explicit ScanReadoutRun(bool placed)
        : DemoHeadRun({"-viewcontrols", "on", "-layout", "four", "-datafile", "scan.nii"},
              [placed](const std::string& datPath) {
                  ScanFile scan = makeHeadScan(24, 30, 20, {2.0, 1.5, 3.0});
                  scan.oriented = placed;
                  scan.origin = {10, -20, 30.5};
                  writeNiftiFile(std::filesystem::path(datPath).replace_filename("scan.nii").string(), scan);
              })
    {
    }

    // Screen pixels of the axial quadrant's readout line (0 the lowest) that the pointer over
    // the quadrant's centre lights, against the pointer over the panel.
    int readoutLine(int line)
    {
        int x, y, w, h;
        quadrantOf(left, width - left, height, axial, x, y, w, h);
        app.moveTo(left - 20, height / 2);
        app.settle();
        const Image without = panel.capture();
        app.moveTo(x + w / 2, y + h / 2);
        app.settle();
        const Image with = panel.capture();
        const int bottom = y + h - 10 - line * 18;
        int changed = 0;
        for (int row = bottom - 14; row < bottom + 2; ++row)
            for (int column = x + 5; column < x + std::min(w - 5, 300); ++column)
                changed += std::memcmp(with.pixel(column, row), without.pixel(column, row), 3) != 0;
        return changed;
    }
};

TEST(FourViews, TheReadoutOfAPlacedScanTellsItsMillimetres)
{
    ScanReadoutRun placed(true);
    ASSERT_GT(placed.left, 0);
    EXPECT_GT(placed.readoutLine(0), 50);
    EXPECT_GT(placed.readoutLine(1), 50);
    ScanReadoutRun unplaced(false);
    ASSERT_GT(unplaced.left, 0);
    EXPECT_GT(unplaced.readoutLine(0), 50);
    EXPECT_EQ(unplaced.readoutLine(1), 0);
}

// The 3D quadrant's red on the screen, over the middle half of it.
std::vector<int> volumeOnScreen(FourRun& run)
{
    const Image screen = run.panel.capture();
    int x, y, w, h;
    run.quadrant(volume, x, y, w, h);
    std::vector<int> red;
    for (int row = y + h / 4; row < y + 3 * h / 4; ++row)
        for (int column = x + w / 4; column < x + 3 * w / 4; ++column)
            red.push_back(screen.pixel(column, row)[0]);
    return red;
}

// A camera drag in the 3D quadrant shows the cheaper frames of a drag while it is held, as the
// single view does: fewer pixels scaled up, far from the full picture at its edges; its release
// the full picture.
TEST(FourViews, TheVolumeViewDrawsDragFramesWhileItsCameraIsDragged)
{
    FourRun run(shape(VolumeShape::HalfBox));   // sharp edges, which a drag frame blurs
    ASSERT_GT(run.left, 0);
    const int x = run.centreX(volume), y = run.centreY(volume);
    run.app.moveTo(x, y);
    run.app.press(1);
    for (int step = 1; step <= 5; ++step)
        run.app.moveTo(x + 6 * step, y + 2 * step);
    run.app.settle();
    const std::vector<int> held = volumeOnScreen(run);
    run.app.release(1);
    run.app.settle();
    const std::vector<int> released = volumeOnScreen(run);
    ASSERT_EQ(held.size(), released.size());
    int far = 0;
    for (size_t i = 0; i < held.size(); ++i)
        far += std::abs(held[i] - released[i]) > 24;
    EXPECT_GT(far, int(held.size() / 200)) << far << " of " << held.size() << " pixels far apart";
    EXPECT_TRUE(run.app.running());
}
