// Label maps' colour tables: each label's colour, opacity and name, read from the tables the
// usual viewers write (mricron's binary ".lut" with its ".txt" names, ITK-SNAP's label
// description file, the FreeSurfer/Slicer colour table text), and a fixed palette for labels
// no table lists. Plain C++ on the file's bytes: uploading the colours is the textures' floor's.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The largest label number a table may list: a label map's values span at most 65,536.
constexpr int64_t largestLabel = 65535;

struct LabelColor {
    uint8_t r = 0, g = 0, b = 0, a = 0;   // a: the label's opacity, 255 opaque
    bool operator==(const LabelColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const LabelColor& o) const { return !(*this == o); }
};

// The fixed palette: label 0 (the background) transparent black; every other label an opaque
// colour of its own, hues a golden angle apart with three levels of saturation and value, so
// that neighbouring numbers differ plainly (labels 1 to 255 all differ).
LabelColor paletteColor(int64_t label);

// Each label's colour and name. Label 0 is the background: always transparent, whatever a
// table gives it (its name stays for the readout). A label the table does not list takes the
// palette's colour and has no name.
class LabelTable {
public:
    LabelColor colorOf(int64_t label) const;
    std::string nameOf(int64_t label) const;
    bool lists(int64_t label) const { return entries.count(label) != 0; }
    size_t size() const { return entries.size(); }

    void setColor(int64_t label, LabelColor color);
    void setName(int64_t label, const std::string& name);

private:
    struct Entry {
        LabelColor color;
        bool colored = false;
        std::string name;
    };
    std::map<int64_t, Entry> entries;
};

// Reads the colour table at path into table (replaced only on success). Which kind it is:
// a name ending in ".lut" is mricron's (768 bytes: 256 red, then 256 green, then 256 blue;
// label i gets entry i; the names from the ".txt" of the same stem beside it, when there is
// one); any other is text, lines of "#" comments and
//   IDX R G B A VIS MSH "LABEL"   ITK-SNAP (A from 0 to 1; VIS 0 hides the label),
//   index name R G B A            FreeSurfer/Slicer (A from 0 to 255; a table whose every A
//                                 is 0 is FreeSurfer's, whose labels are opaque),
//   index name                    names alone (mricron's ".txt"), the palette's colours,
// the kind told by its first line of data. A file that is not one of them is refused with the
// reason in reason, naming the file and the line.
bool readColorTable(const std::string& path, LabelTable& table, std::string& reason);

// The colour table that lies beside a scan: "X.lut" for "X" or "X.gz" ("aal.nii.lut" beside
// "aal.nii.gz"); empty when there is none.
std::string colorTableBeside(const std::string& scanPath);
