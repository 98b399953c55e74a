// kestrane-render on the label map of label_blocks.h (labels 1 to 120 in blocks), with each
// kind of colour table and with the fixed palette: every slice pixel is its label's colour; 3D
// shows no colour that no label has; first hit on one label draws that label's block alone.
#include "labels/label_table.h"
#include "tests/support/label_blocks.h"
#include "tests/support/render_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace render_test;

namespace {

using namespace label_blocks;

// A colour of its own for every label, none black.
LabelColor tableColor(int label)
{
    return {uint8_t(2 * label), uint8_t(250 - 2 * label), uint8_t(40 + (label * 37) % 200), 255};
}

using Rgb = std::array<int, 3>;
Rgb rgbOf(LabelColor c) { return {c.r, c.g, c.b}; }

struct TableKind {
    const char* name;
    std::string file;   // beside the scan or named with --colortable; empty: the palette
    std::string content;
    std::function<LabelColor(int)> color;
};

std::string lutContent()
{
    std::string bytes(768, '\0');
    for (int label = 1; label <= labelCount; ++label) {
        const LabelColor c = tableColor(label);
        bytes[label] = char(c.r), bytes[256 + label] = char(c.g), bytes[512 + label] = char(c.b);
    }
    return bytes;
}

std::string textTable(bool itkSnap)
{
    std::string text = itkSnap ? "# ITK-SnAP Label Description File\n" : "#$Id: FreeSurferColorLUT.txt\n";
    for (int label = 1; label <= labelCount; ++label) {
        const LabelColor c = tableColor(label);
        const std::string rgb = std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
        text += itkSnap ? std::to_string(label) + " " + rgb + " 1 1 1 \"Block " + std::to_string(label) + "\"\n"
                        : std::to_string(label) + " Block-" + std::to_string(label) + " " + rgb + " 0\n";
    }
    return text;
}

std::vector<TableKind> tableKinds()
{
    return {{"mricron", "labels.nii.lut", lutContent(), tableColor},
        {"itksnap", "labels.label.txt", textTable(true), tableColor},
        {"freesurfer", "labels.ctab.txt", textTable(false), tableColor},
        {"palette", "", "", paletteColor}};
}

// Writes the scan (with the label intent where it has no table beside it) and the table into
// folder; the arguments that open it as a label map.
std::vector<std::string> prepare(const TempFolder& folder, const TableKind& kind)
{
    writeNiftiFile((folder / "labels.nii").string(), label_blocks::scan(kind.file.empty() ? 1002 : 0));
    if (kind.file.empty())
        return {"labels.nii"};
    writeFile((folder / kind.file).string(), kind.content);
    if (kind.file == "labels.nii.lut")
        return {"labels.nii"};   // found beside the scan
    return {"labels.nii", "--colortable", kind.file};
}

Image render(const TempFolder& folder, std::vector<std::string> arguments, const std::vector<std::string>& setting)
{
    const std::string output = "picture.png";
    arguments.insert(arguments.begin() + 1, output);
    arguments.insert(arguments.end(), {"--size", "240x200", "--single-frame"});
    arguments.insert(arguments.end(), setting.begin(), setting.end());
    const RenderResult run = runRender(arguments, folder.path().string());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("- Label map: 120 labels"), std::string::npos) << run.output;
    return readPng((folder / output).string());
}

std::map<Rgb, int> colourCounts(const Image& image)
{
    std::map<Rgb, int> counts;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = image.pixel(x, y);
            ++counts[{p[0], p[1], p[2]}];
        }
    return counts;
}

}   // namespace

// Each z slice through a layer of blocks shows its 30 labels, each in its colour over about the
// same area, and no other colour than the background's.
TEST(LabelsRender, EverySlicePixelHasItsLabelsColour)
{
    for (const TableKind& kind : tableKinds()) {
        SCOPED_TRACE(kind.name);
        const TempFolder folder("kestrane-labels");
        const std::vector<std::string> arguments = prepare(folder, kind);
        for (int layer = 0; layer < blocksAcross[2]; ++layer) {
            const int slice = margin + layer * block + block / 2 + 1;
            std::map<Rgb, int> counts = colourCounts(render(folder, arguments, {"--slice", "z", std::to_string(slice)}));
            counts.erase({0, 0, 0});
            std::set<Rgb> expected;
            for (int label = 1 + layer * 30; label <= 30 + layer * 30; ++label)
                expected.insert(rgbOf(kind.color(label)));
            for (const Rgb& colour : expected)
                EXPECT_GT(counts[colour], 20) << layer << ": " << colour[0] << " " << colour[1] << " " << colour[2];
            for (const auto& [colour, count] : counts)
                EXPECT_EQ(expected.count(colour), 1u) << colour[0] << " " << colour[1] << " " << colour[2] << " x " << count;
        }
    }
}

// Opaque labels: compositing and MIP show label colours and the background only, none blended.
TEST(LabelsRender, ThreeDShowsNoColourThatNoLabelHas)
{
    const TableKind kind = tableKinds().front();
    const TempFolder folder("kestrane-labels");
    const std::vector<std::string> arguments = prepare(folder, kind);
    std::set<Rgb> labelColours = {{0, 0, 0}};
    for (int label = 1; label <= labelCount; ++label)
        labelColours.insert(rgbOf(kind.color(label)));
    for (const char* method : {"compositing", "mip"}) {
        SCOPED_TRACE(method);
        const std::map<Rgb, int> counts = colourCounts(render(folder, arguments, {"--method", method}));
        EXPECT_GT(counts.size(), 20u);
        for (const auto& [colour, count] : counts)
            EXPECT_EQ(labelColours.count(colour), 1u) << colour[0] << " " << colour[1] << " " << colour[2] << " x " << count;
    }
}

// The labels of the front blocks, pure red, green and blue each: first hit on one of them draws
// only pixels of its hue, and a block behind the front layer is hidden by it otherwise.
TEST(LabelsRender, FirstHitOnOneLabelFindsOnlyItsBlock)
{
    const TempFolder folder("kestrane-labels");
    std::string table;
    for (int label = 1; label <= labelCount; ++label)
        table += std::to_string(label) + " b" + std::to_string(label) + (label == 8 ? " 255 0 0 255\n" : " 0 0 255 255\n");
    TableKind kind{"slicer", "table.txt", table, nullptr};
    const std::vector<std::string> arguments = prepare(folder, kind);
    const auto reddish = [](const Rgb& c) { return c[0] > 0 && c[2] <= c[0] / 4 + 60; };
    const auto count = [&](const std::vector<std::string>& setting, bool red) {
        int n = 0;
        for (const auto& [colour, pixels] : colourCounts(render(folder, arguments, setting)))
            if (colour != Rgb{0, 0, 0} && reddish(colour) == red)
                n += pixels;
        return n;
    };
    EXPECT_GT(count({"--method", "firsthit", "--hitlabel", "8"}, true), 50);
    EXPECT_EQ(count({"--method", "firsthit", "--hitlabel", "8"}, false), 0);
    EXPECT_GT(count({"--method", "firsthit"}, false), 500);   // any label: mostly blue blocks
}

// A label map in time: each --volume N shows its own labels (the second volume numbers the
// blocks backwards, 121 - label).
TEST(LabelsRender, EachVolumeInTimeShowsItsOwnLabels)
{
    const TempFolder folder("kestrane-labels");
    ScanFile scan = label_blocks::scan(1002);
    scan.size[3] = 2;
    const size_t voxels = scan.values.size();
    for (size_t i = 0; i < voxels; ++i)
        scan.values.push_back(scan.values[i] > 0 ? labelCount + 1 - scan.values[i] : 0);
    writeNiftiFile((folder / "labels.nii").string(), scan);
    const std::string slice = std::to_string(margin + block / 2 + 1);   // the first layer of blocks
    for (int volume = 1; volume <= 2; ++volume) {
        SCOPED_TRACE(volume);
        std::map<Rgb, int> counts =
            colourCounts(render(folder, {"labels.nii"}, {"--volume", std::to_string(volume), "--slice", "z", slice}));
        counts.erase({0, 0, 0});
        std::set<Rgb> expected;
        for (int label = 1; label <= 30; ++label)
            expected.insert(rgbOf(paletteColor(volume == 1 ? label : labelCount + 1 - label)));
        EXPECT_EQ(counts.size(), expected.size());
        for (const Rgb& colour : expected)
            EXPECT_GT(counts[colour], 20) << colour[0] << " " << colour[1] << " " << colour[2];
    }
}
