// Colour tables of label maps: each kind read from a small file written here, the real atlases of
// Debian's mricron-data where installed, bad files refused by name, and the fixed palette.
#include "labels/label_table.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

namespace {

// Writes small colour tables into a temporary folder, reads them with readColorTable and checks
// the colours, the names and the reasons for refusal. Good tables go through readOrFail, which
// reports the reason if the reading fails; bad ones call the reader directly. Other tests look for
// the table beside a scan, check the palette that stands in for missing colours, and read the
// installed atlases or skip.
void write(const std::filesystem::path& path, const std::string& content)
{
    // Binary mode keeps line ends and NUL bytes as given, and the temporary stream closes at the
    // end of the statement, so the file is complete before it is read.
    std::ofstream(path, std::ios::binary) << content;
}

// Three planes of 256 bytes: all reds, then greens, then blues. Label 7 with {10, 20, 30} fills
// bytes 7, 263 and 519. The label must be from 0 to 255, and the opacity is not stored.
std::string lutBytes(int label, LabelColor color)
{
    std::string bytes(768, '\0');
    bytes[label] = char(color.r);
    bytes[256 + label] = char(color.g);
    bytes[512 + label] = char(color.b);
    return bytes;
}

LabelTable readOrFail(const std::filesystem::path& path)
{
    LabelTable table;
    std::string reason;
    // EXPECT and not ASSERT, which can't be used in a function that returns a value; after a
    // failure the caller goes on with whatever the table holds.
    EXPECT_TRUE(readColorTable(path.string(), table, reason)) << reason;
    return table;
}

}   // namespace

TEST(LabelColorTable, MricronLutGivesColoursAndItsTxtTheNames)
{
    TempFolder folder("labels");
    write(folder / "atlas.nii.lut", lutBytes(7, {10, 20, 30, 255}));
    // The first line has a tab, a number after the name and a CR, none of which may end up in the
    // name; the second has a space and no number.
    write(folder / "atlas.nii.txt", "7\tSeventh_region 2001\r\n8 Eighth\r\n");
    // Only the .lut is passed, so the reader has to find the .txt beside it.
    const LabelTable table = readOrFail(folder / "atlas.nii.lut");
    EXPECT_EQ(table.colorOf(7), (LabelColor{10, 20, 30, 255}));
    EXPECT_EQ(table.nameOf(7), "Seventh_region");
    EXPECT_EQ(table.nameOf(8), "Eighth");
    EXPECT_EQ(table.colorOf(8), (LabelColor{0, 0, 0, 255}));   // the table's black, opaque
    EXPECT_EQ(table.colorOf(300), paletteColor(300));          // past the table's 256
    EXPECT_EQ(table.colorOf(0).a, 0);                          // the background
}

TEST(LabelColorTable, TextTablesOfEachKind)
{
    struct Case {
        const char* content;
        int label;
        LabelColor color;
        const char* name;
    };
    // An opacity of 0.5 becomes 128, as 0.5 * 255 = 127.5 is rounded up. "Hidden" has opacity 1
    // but a 0 in the next column, its visibility, and so gets 0. A table of names without colours
    // leaves them to the palette.
    const Case cases[] = {
        {"# ITK-SnAP Label Description File\n"
         "    0     0    0    0        0  0  0    \"Clear Label\"\n"
         "    5   255  128    0      0.5  1  1    \"Left hippocampus\"\n",
            5, {255, 128, 0, 128}, "Left hippocampus"},
        {"    3   1 2 3   1  0  1    \"Hidden\"\n", 3, {1, 2, 3, 0}, "Hidden"},
        // FreeSurfer writes 0 where its labels are opaque.
        {"#$Id: FreeSurferColorLUT.txt\n0  Unknown  0 0 0 0\n17  Left-Hippocampus  220 216 20 0\n", 17,
            {220, 216, 20, 255}, "Left-Hippocampus"},
        // Slicer gives the opacity.
        {"0 Background 0 0 0 0\n1 tissue 128 174 128 255\n2 bone 241 214 145 100\n", 2, {241, 214, 145, 100},
            "bone"},
        {"1 Precentral_L 2001\n2 Precentral_R 2002\n", 2, paletteColor(2), "Precentral_R"},
    };
    TempFolder folder("labels");
    for (const Case& c : cases) {
        // Each case overwrites the same file, as opening the stream truncates it.
        write(folder / "table.txt", c.content);
        const LabelTable table = readOrFail(folder / "table.txt");
        EXPECT_EQ(table.colorOf(c.label), c.color) << c.content;
        EXPECT_EQ(table.nameOf(c.label), c.name) << c.content;
        // The background stays transparent whether or not the table has a row for label 0.
        EXPECT_EQ(table.colorOf(0).a, 0) << c.content;
    }
}

TEST(LabelColorTable, BadFilesAreRefusedByNameAndLine)
{
    // The content is a std::string because the first case holds a NUL: its length of 6 is given,
    // where a plain literal would be cut after "1 a". The expected texts are parts of the reason,
    // not the whole of it.
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"nul.txt", std::string("1 a\0b\n", 6), "line 1 is not a colour table: it holds a NUL byte"},
        {"short.lut", "abc", "short.lut' holds 3 bytes, not the 768"},
        {"empty.txt", "# nothing\n\n", "empty.txt' is not a colour table: lists no label"},
        {"quote.txt", "1 0 0 0 1 1 1 \"open\n", "quote.txt' line 1 is not a colour table: a quote is not closed"},
        {"number.txt", "1 a 1 2 3 255\nx b 1 2 3 255\n", "number.txt' line 2 is not a colour table: 'x' is not"},
        {"range.txt", "70000 big 1 2 3 255\n", "'70000' is not a label number from 0 to 65535"},
        {"colour.txt", "1 a 1 256 3 255\n", "'256' is not a colour from 0 to 255"},
        {"mixed.txt", "1 a 1 2 3 255\n2 b\n", "line 2 is not a colour table: expected \"index name R G B A\""},
        {"alpha.txt", "1 1 2 3 1.5 1 1 \"x\"\n", "'1.5' is not an opacity from 0 to 1"},
        
    };
    TempFolder folder("labels");
    for (const auto& [name, content, expected] : cases) {
        write(folder / name, content);
        LabelTable table;
        // Named beforehand, so that the last check of the loop shows a refused file leaving the
        // caller's table as it was.
        table.setName(1, "kept");
        std::string reason;
        EXPECT_FALSE(readColorTable((folder / name).string(), table, reason)) << name;
        EXPECT_NE(reason.find(expected), std::string::npos) << reason;
        EXPECT_EQ(table.nameOf(1), "kept");
    }
    std::string reason;
    LabelTable table;
    // The path of the folder itself, which exists but can't be read as a table.
    EXPECT_FALSE(readColorTable(folder.path().string(), table, reason));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
}

TEST(LabelColorTable, TheTableBesideAScan)
{
    TempFolder folder("labels");
    // Empty scans are enough, as only the names of the files count here.
    write(folder / "aal.nii.gz", "");
    write(folder / "plain.nii", "");
    write(folder / "aal.nii.lut", lutBytes(1, {1, 2, 3, 255}));
    // The .gz is dropped before the ending is exchanged: aal.nii.gz leads to aal.nii.lut, not to
    // aal.nii.gz.lut.
    EXPECT_EQ(colorTableBeside((folder / "aal.nii.gz").string()), (folder / "aal.nii.lut").string());
    EXPECT_EQ(colorTableBeside((folder / "plain.nii").string()), "");
}

TEST(LabelColorTable, ThePaletteGivesEveryLabelAColourOfItsOwn)
{
    std::set<std::tuple<int, int, int>> seen;
    for (int label = 1; label <= 255; ++label) {
        const LabelColor color = paletteColor(label);
        EXPECT_EQ(color.a, 255);
        // insert gives false in second when the colour was there already. Opacity is left out of
        // the key, so two labels can't differ by that alone.
        EXPECT_TRUE(seen.insert({color.r, color.g, color.b}).second) << label;
    }
    EXPECT_EQ(paletteColor(0), LabelColor{});
    // As an unsigned 16-bit number, -1 is 65535.
    EXPECT_EQ(paletteColor(-1), paletteColor(65535));   // a signed scan's labels
    EXPECT_EQ(paletteColor(-1).a, 255);
    // A table that was never filled answers with the palette.
    EXPECT_EQ(LabelTable().colorOf(42), paletteColor(42));
}

// The atlases of Debian's mricron-data, where they are installed.
TEST(LabelColorTable, TheMricronAtlases)
{
    const std::filesystem::path templates = "/usr/share/mricron/templates";
    if (!std::filesystem::exists(templates / "aal.nii.lut"))
        GTEST_SKIP() << "mricron-data is not installed";
    const LabelTable aal = readOrFail(templates / "aal.nii.lut");
    EXPECT_EQ(aal.nameOf(1), "Precentral_L");
    EXPECT_EQ(aal.nameOf(116), "Vermis_10");
    const LabelTable jhu = readOrFail(templates / "JHU-WhiteMatter-labels-1mm.nii.lut");
    EXPECT_EQ(jhu.nameOf(3), "Genu_of_corpus_callosum");
    EXPECT_EQ(readOrFail(templates / "brodmann.nii.lut").size(), 256u);
    EXPECT_EQ(colorTableBeside((templates / "aal.nii.gz").string()), (templates / "aal.nii.lut").string());
    // This scan has no table of its own, and that of a neighbour must not be taken for it.
    EXPECT_EQ(colorTableBeside((templates / "ch2.nii.gz").string()), "");
}
