// Label maps among the volumes: whether a volume just read is one (the -labels switch, the
// scan's own word, a colour table beside it), the table that colours it, and the label number
// each voxel holds. The textures of a label map are textures/label_texture.h's.
#pragma once

#include "labels/label_table.h"
#include "volume/volume.h"

#include <cstdint>
#include <string>

// -labels: automatic (the switch absent) makes a scan a label map where it says it is one
// (NIfTI's label intent), a colour table lies beside it or -colortable names one; a ".dat"
// volume stays as it always was. on: every volume is one; off: none is.
enum class LabelSwitch { automatic, on, off };

struct LabelChoice {
    LabelSwitch labels = LabelSwitch::automatic;
    std::string colorTable;   // -colortable; empty: the table beside the scan, else the palette
    // First hit on a label map stops at this label (-hitlabel); 0: at any label shown.
    int64_t hitLabel = 0;
};

// The choice for the volumes read next (the command line's).
extern LabelChoice labelChoice;

// "on" or "off"; false for anything else.
bool parseLabelSwitch(const std::string& text, LabelSwitch& labels);

// A label number from 0 to 65535 (0: any label); false for anything else.
bool parseLabelNumber(const std::string& text, int64_t& label);

// Makes volume a label map (volume.labels) where choice says so, with its table, and prints
// "- Label map: N labels, colours from 'T'." A table that cannot be read is said on the error
// stream and the fixed palette colours the labels.
void chooseLabels(const std::string& path, Volume& volume, const LabelChoice& choice);

// The texels the label textures take, one a voxel: a scan's values, a ".dat" volume's samples.
const SampleTexels& labelTexels(const Volume& volume);

// The label number a texel of labelTexels stands for: the scan's value rounded to a whole
// number, or the 12-bit sample of a ".dat" volume.
int64_t labelOfTexel(const Volume& volume, uint16_t texel);

// The label at voxel index (labelOfTexel of its texel).
inline int64_t labelAt(const Volume& volume, size_t index)
{
    return labelOfTexel(volume, labelTexels(volume)[index]);
}

// The first texel that stands for label, -1 where none does (first hit's chosen label).
int labelTexelOf(const Volume& volume, int64_t label);
