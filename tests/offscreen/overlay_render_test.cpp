// kestrane-render --overlay: a second volume's colours over the first, only where its voxels are,
// in the slice view and every method; overlays it cannot place are refused by name.
#include "tests/support/render_program.h"
#include "tests/support/temp_folder.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

using namespace render_test;

namespace {

constexpr int sizeI = 48, sizeJ = 40, sizeK = 36;

// A scan of the head's grid whose voxels are 0 but for a column through every slice, where they
// are value.
ScanFile columnScan(double value)
{
    ScanFile scan;
    scan.type = SampleType::Int16;
    scan.size = {sizeI, sizeJ, sizeK, 1};
    scan.values.assign(size_t(sizeI) * sizeJ * sizeK, 0.0);
    for (int k = 0; k < sizeK; ++k)
        for (int j = 14; j < 24; ++j)
            for (int i = 10; i < 22; ++i)
                scan.values[size_t(i) + size_t(sizeI) * (size_t(j) + size_t(sizeJ) * size_t(k))] = value;
    return scan;
}

bool coloured(const unsigned char* p) { return p[0] != p[1] || p[1] != p[2]; }

// Some channel brighter than level.
bool lit(const unsigned char* p, int level) { return p[0] > level || p[1] > level || p[2] > level; }

// More than a grey level apart: the programs with the overlay's code may round a level apart
// where it adds nothing.
bool differ(const unsigned char* a, const unsigned char* b)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > 1)
            return true;
    return false;
}

// Pixels where the overlaid picture differs from the plain one outside the pixels of mask
// brighter than level (grown by margin pixels), and how many differ at all.
struct Spill {
    int outside = 0;
    int changed = 0;
};

Spill changeOutside(const Image& overlaid, const Image& plain, const Image& mask, int level, int margin)
{
    Spill spill;
    for (int y = 0; y < overlaid.height; ++y)
        for (int x = 0; x < overlaid.width; ++x) {
            if (!differ(overlaid.pixel(x, y), plain.pixel(x, y)))
                continue;
            ++spill.changed;
            bool near = false;
            for (int dy = -margin; dy <= margin && !near; ++dy)
                for (int dx = -margin; dx <= margin && !near; ++dx) {
                    const int mx = x + dx, my = y + dy;
                    near = mx >= 0 && my >= 0 && mx < mask.width && my < mask.height &&
                        lit(mask.pixel(mx, my), level);
                }
            spill.outside += near ? 0 : 1;
        }
    return spill;
}

// The picture's lit pixels with the gaps filled: white on every row and every column between
// its first and last lit pixel there (the brain's outline, its sulci included).
Image outline(const Image& picture)
{
    const int w = picture.width, h = picture.height;
    std::vector<int> rowFirst(size_t(h), w), rowLast(size_t(h), -1), columnFirst(size_t(w), h),
        columnLast(size_t(w), -1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (lit(picture.pixel(x, y), 0)) {
                rowFirst[size_t(y)] = std::min(rowFirst[size_t(y)], x);
                rowLast[size_t(y)] = std::max(rowLast[size_t(y)], x);
                columnFirst[size_t(x)] = std::min(columnFirst[size_t(x)], y);
                columnLast[size_t(x)] = std::max(columnLast[size_t(x)], y);
            }
    Image filled = picture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= rowFirst[size_t(y)] && x <= rowLast[size_t(y)] &&
                y >= columnFirst[size_t(x)] && y <= columnLast[size_t(x)];
            unsigned char* p = &filled.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = inside ? 255 : 0;
        }
    return filled;
}

// Checks that every coloured pixel of overlaid is colour at half opacity over the grey plain
// has there; returns how many there are.
int expectHalfOverGrey(const Image& overlaid, const Image& plain, const std::array<int, 3>& colour)
{
    int checked = 0;
    for (int y = 0; y < overlaid.height; ++y)
        for (int x = 0; x < overlaid.width; ++x) {
            const unsigned char* p = overlaid.pixel(x, y);
            if (!coloured(p))
                continue;
            const int grey = plain.pixel(x, y)[0];
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], (grey + colour[size_t(c)]) / 2, 1) << x << ", " << y;
            ++checked;
        }
    return checked;
}

class OverlayRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeNiftiFile(folder + "/head.nii", makeHeadScan(sizeI, sizeJ, sizeK, {1.0, 1.0, 1.0}));
        writeNiftiFile(folder + "/column.nii", columnScan(7.0));
        std::ofstream(folder + "/view.xml") << telltaleView();
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove(folder + ".render-log.out", ignored);
        std::filesystem::remove(folder + ".render-log.err", ignored);
    }

    RenderResult render(const std::string& input, const std::string& output, std::vector<std::string> setting)
    {
        std::vector<std::string> arguments = {input, output, "--options", "view.xml", "--size", "160x120"};
        arguments.insert(arguments.end(), setting.begin(), setting.end());
        return runRender(arguments, folder);
    }
    Image picture(const std::string& name) { return readPng(folder + "/" + name); }

    const TempFolder temp{"kestrane-overlay-render"};
    const std::string folder = temp.path().string();
};

}   // namespace

// The column drawn as a volume of its own shows where it lies: the overlay changes the head's
// picture there and nowhere else.
TEST_F(OverlayRender, AColumnOnTheSameGridColoursOnlyWhereItLies)
{
    const std::vector<std::vector<std::string>> settings = {{"--slice", "z", "18"}, {"--slice", "y", "19"},
        {"--method", "compositing", "--lighting"}, {"--method", "xray"}, {"--method", "mip"},
        {"--method", "firsthit", "--iso", "0.3"}};
    for (const std::vector<std::string>& setting : settings) {
        SCOPED_TRACE(setting[1]);
        std::vector<std::string> overlaid = setting;
        overlaid.insert(overlaid.end(), {"--overlay", "column.nii"});
        ASSERT_EQ(render("head.nii", "overlaid.png", overlaid).status, 0);
        ASSERT_EQ(render("head.nii", "plain.png", setting).status, 0);
        // The column alone, in MIP for the 3D methods: every pixel whose ray meets it.
        std::vector<std::string> alone =
            setting[0] == "--slice" ? setting : std::vector<std::string>{"--method", "mip"};
        ASSERT_EQ(render("column.nii", "alone.png", alone).status, 0);
        // The slices: the column's voxels (nearest voxel) are those past half its grey, to a pixel
        // (a tie at the edge); the rays sample it where they pass, up to a pixel from its edge.
        const bool slice = setting[0] == "--slice";
        const Spill spill = changeOutside(
            picture("overlaid.png"), picture("plain.png"), picture("alone.png"), slice ? 127 : 0, 1);
        EXPECT_EQ(spill.outside, 0);
        EXPECT_GT(spill.changed, 20);
    }
}

// Its one value takes the colour map's first colour, blue, at half opacity over the grey.
TEST_F(OverlayRender, TheColumnIsBlueAtHalfOpacityOverTheSlice)
{
    ASSERT_EQ(
        render("head.nii", "overlaid.png", {"--slice", "z", "18", "--overlay", "column.nii"}).status, 0);
    ASSERT_EQ(render("head.nii", "plain.png", {"--slice", "z", "18"}).status, 0);
    EXPECT_GT(expectHalfOverGrey(picture("overlaid.png"), picture("plain.png"), {0, 0, 255}), 20);
}

// A colour table named for the overlay makes it a label map: label 7 in the table's red.
TEST_F(OverlayRender, ANamedColourTableColoursTheLabels)
{
    writeFile(folder + "/labels.txt", "# ITK-SNAP Label Description File\n7 255 0 0 1 1 1 \"Seven\"\n");
    ASSERT_EQ(render("head.nii", "overlaid.png",
                  {"--slice", "z", "18", "--overlay", "column.nii", "--overlay-colortable", "labels.txt"})
                  .status,
        0);
    ASSERT_EQ(render("head.nii", "plain.png", {"--slice", "z", "18"}).status, 0);
    EXPECT_GT(expectHalfOverGrey(picture("overlaid.png"), picture("plain.png"), {255, 0, 0}), 20);
}

// The column again on a grid of 2 mm voxels half a millimetre off the head's: each of the head's
// voxels takes the overlay voxel nearest to it in millimetres, the same column voxel for voxel.
TEST_F(OverlayRender, AnOverlayOnAnotherGridLandsWhereTheFilesPlaceIt)
{
    ScanFile coarse;
    coarse.type = SampleType::Int16;
    coarse.size = {sizeI / 2, sizeJ / 2, sizeK / 2, 1};
    coarse.spacing = {2.0, 2.0, 2.0};
    coarse.origin = {0.5, 0.5, 0.5};
    coarse.values.assign(size_t(sizeI / 2) * (sizeJ / 2) * (sizeK / 2), 0.0);
    for (int k = 0; k < sizeK / 2; ++k)
        for (int j = 7; j < 12; ++j)
            for (int i = 5; i < 11; ++i)
                coarse.values[size_t(i) + size_t(sizeI / 2) * (size_t(j) + size_t(sizeJ / 2) * size_t(k))] =
                    7.0;
    writeNiftiFile(folder + "/coarse.nii", coarse);
    for (const std::vector<std::string>& setting : std::vector<std::vector<std::string>>{
             {"--slice", "z", "18"}, {"--slice", "x", "15"}, {"--method", "compositing", "--lighting"}}) {
        SCOPED_TRACE(setting[1]);
        std::vector<std::string> overlaid = setting;
        overlaid.insert(overlaid.end(), {"--overlay", "column.nii"});
        ASSERT_EQ(render("head.nii", "same.png", overlaid).status, 0);
        overlaid.back() = "coarse.nii";
        ASSERT_EQ(render("head.nii", "coarse.png", overlaid).status, 0);
        EXPECT_EQ(largestDifference(picture("same.png"), picture("coarse.png")), 0);
    }
}

TEST_F(OverlayRender, OverlaysThatCannotBePlacedAreRefusedByName)
{
    ScanFile unplaced = columnScan(7.0);
    unplaced.oriented = false;
    unplaced.size = {sizeI, sizeJ, sizeK - 1, 1};
    unplaced.values.resize(size_t(sizeI) * sizeJ * (sizeK - 1));
    writeNiftiFile(folder + "/unplaced.nii", unplaced);
    ScanFile away = columnScan(7.0);
    away.origin = {0.0, 0.0, 100.0};
    writeNiftiFile(folder + "/away.nii", away);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"unplaced.nii",
            "its grid (48 x 40 x 35 voxels of 1 x 1 x 1) is not the volume's (48 x 40 x 36 voxels of "
            "1 x 1 x 1), and the files do not say where their voxels lie"},
        {"away.nii", "it does not overlap the volume"},
        {"missing.nii", "missing.nii"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RenderResult run =
            render("head.nii", "overlaid.png", {"--slice", "z", "18", "--overlay", c.file});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(std::string("Overlay '") + c.file + "' not laid over: "), std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(folder + "/overlaid.png"));
    }
}

// The atlas that comes with its template: its colours lie inside the brain alone (the template
// with the skull taken off, and the fluid around it: the atlas's labels reach up to 5 voxels past
// that brain, 6 pixels of a 256-pixel picture, inside the skull).
TEST_F(OverlayRender, TheAalAtlasOverCh2ColoursOnlyTheBrain)
{
    const std::string templates = "/usr/share/mricron/templates";
    if (!std::filesystem::exists(templates + "/aal.nii.gz"))
        GTEST_SKIP() << "mricron-data is not installed";
    for (const char* slice : {"50", "90", "120"}) {
        SCOPED_TRACE(slice);
        std::vector<std::string> overlaid = {templates + "/ch2.nii.gz", "atlas.png", "--size", "256x256",
            "--slice", "z", slice, "--overlay", templates + "/aal.nii.gz"};
        ASSERT_EQ(runRender(overlaid, folder).status, 0);
        ASSERT_EQ(
            runRender({templates + "/ch2bet.nii.gz", "brain.png", "--size", "256x256", "--slice", "z", slice},
                folder)
                .status,
            0);
        ASSERT_EQ(
            runRender(
                {templates + "/ch2.nii.gz", "plain.png", "--size", "256x256", "--slice", "z", slice}, folder)
                .status,
            0);
        const Spill spill =
            changeOutside(picture("atlas.png"), picture("plain.png"), outline(picture("brain.png")), 0, 6);
        EXPECT_EQ(spill.outside, 0);
        EXPECT_GT(spill.changed, 500);
    }
}
