// Which volumes are label maps, the label each voxel holds, and the readout that names it.
#include "app/slice_pointer.h"
#include "tests/support/temp_folder.h"
#include "volume/label_map.h"
#include "volume/texels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// A scan opened directly: values 100 + texel, four voxels.
Volume scanVolume(bool labelIntent)
{
    Volume volume = volumeOfDensities(2, 2, 1, {0.0f, 0.1f, 0.2f, 0.3f});
    // Value is offset plus step times the stored sample, so the samples 0 to 3 stand for the
    // labels 100 to 103.
    volume.values.offset = 100.0;
    volume.values.step = 1.0;
    volume.values.span = 3.0;
    volume.values.samples.assign({0, 1, 2, 3});
    volume.scan.labelIntent = labelIntent;
    return volume;
}

}   // namespace

TEST(LabelMap, WhichVolumesAreLabelMaps)
{
    const TempFolder folder("labels");
    const std::string beside = (folder / "atlas.nii").string();
    // The table's name is the whole file name plus ".lut", "atlas.nii.lut". "head.nii" gets none
    // beside it, so its cases turn on the intent or the chosen table alone.
    std::ofstream(beside + ".lut", std::ios::binary) << std::string(768, '\x40');
    const std::string plainScan = (folder / "head.nii").string();
    const std::string dat = (folder / "atlas.dat").string();
    // The ".dat" has a table beside it too, so its automatic case shows that such a table counts
    // for a scan only.
    std::ofstream(folder / "atlas.dat.lut", std::ios::binary) << std::string(768, '\x40');
    struct Case {
        LabelSwitch labels;
        std::string colorTable;
        std::string path;
        bool scan, intent, expected;
    };
    const Case cases[] = {
        {LabelSwitch::automatic, "", plainScan, true, false, false},
        {LabelSwitch::automatic, "", plainScan, true, true, true},   // the label intent
        {LabelSwitch::automatic, "", beside, true, false, true},     // a table beside it
        {LabelSwitch::automatic, beside + ".lut", plainScan, true, false, true},
        {LabelSwitch::automatic, "", dat, false, false, false},   // a ".dat" stays as it was
        {LabelSwitch::on, "", dat, false, false, true},
        {LabelSwitch::off, "", beside, true, true, false},
    };
    for (const Case& c : cases) {
        // Each case builds its own volume, so labels set by one cannot carry over to the next.
        Volume volume = c.scan ? scanVolume(c.intent) : volumeOfDensities(2, 2, 1, {0.0f, 0.1f, 0.2f, 0.3f});
        LabelChoice choice;
        choice.labels = c.labels;
        choice.colorTable = c.colorTable;
        chooseLabels(c.path, volume, choice);
        EXPECT_EQ(bool(volume.labels), c.expected) << c.path << " " << int(c.labels);
    }
}

TEST(LabelMap, EachVoxelKeepsItsExactLabel)
{
    const Volume scan = scanVolume(true);
    EXPECT_EQ(labelAt(scan, 3), 103);
    // The way back from label to texel: 102 - 100 = 2. A label outside the volume's values, such
    // as 7, gives -1.
    EXPECT_EQ(labelTexelOf(scan, 102), 2);
    EXPECT_EQ(labelTexelOf(scan, 7), -1);
    // A ".dat" volume: the 12-bit samples themselves.
    const Volume dat = volumeOfDensities(1, 1, 1, {float(17 / 4095.0)});
    // The density 17 / 4095 must come back as exactly 17, with no rounding to a neighbouring
    // label.
    EXPECT_EQ(labelAt(dat, 0), 17);
    EXPECT_EQ(labelOfTexel(dat, texelOfSample(4095)), 4095);
}

TEST(LabelMap, TheReadoutTellsTheLabelAndItsName)
{
    Volume volume = scanVolume(true);
    auto table = std::make_shared<LabelTable>();
    table->setName(102, "Precentral_L");
    volume.labels = table;
    // Voxel indices count from 0 and the readout from 1. In the 2 x 2 x 1 volume {0, 1, 0} is
    // texel 0 + 2 * 1 = 2, label 102; {1, 1, 0} is texel 3, label 103, which the table has no name
    // for.
    const int named[3] = {0, 1, 0}, unnamed[3] = {1, 1, 0};
    EXPECT_EQ(volumeReadout(volume, named), "Voxel 1, 2, 1: label 102 Precentral_L");
    EXPECT_EQ(volumeReadout(volume, unnamed), "Voxel 2, 2, 1: label 103");
}

TEST(LabelMap, SwitchesAndNumbers)
{
    LabelSwitch labels = LabelSwitch::automatic;
    EXPECT_TRUE(parseLabelSwitch("on", labels));
    EXPECT_EQ(labels, LabelSwitch::on);
    EXPECT_FALSE(parseLabelSwitch("yes", labels));
    int64_t label = 0;
    EXPECT_TRUE(parseLabelNumber("65535", label));
    EXPECT_EQ(label, 65535);
    // Refused are an empty text, a sign, one past the largest label 65535, and anything after or
    // before the digits.
    for (const char* bad : {"", "-1", "65536", "1x", " 1"})
        EXPECT_FALSE(parseLabelNumber(bad, label)) << bad;
}
