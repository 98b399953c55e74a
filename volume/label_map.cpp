/*
 * Decides whether a loaded volume holds label numbers instead of densities, attaches a colour
 * table if so, and converts between stored texels and label numbers. chooseLabels runs the
 * decision and counts the labels for its console line. Counting and searching both go through
 * labelOfTexel, so they agree on which texels share a label.
 */
#include "volume/label_map.h"

#include "core/console.h"
#include "volume/texels.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

LabelChoice labelChoice;

bool parseLabelSwitch(const std::string& text, LabelSwitch& labels)
{
    if (text != "on" && text != "off")
        return false;
    labels = text == "on" ? LabelSwitch::on : LabelSwitch::off;
    return true;
}

// The digit test rejects the leading blanks and signs that strtoll accepts, so value cannot be
// negative. "12a" fails because parsing stops at the 'a'. label is left alone on failure.
bool parseLabelNumber(const std::string& text, int64_t& label)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || !std::isdigit(static_cast<unsigned char>(text[0])) || value > largestLabel)
        return false;
    label = value;
    return true;
}

namespace {

bool isLabelMap(const std::string& path, const Volume& volume, const LabelChoice& choice)
{
    if (choice.labels != LabelSwitch::automatic)
        return choice.labels == LabelSwitch::on;
    // Only a scan opened directly keeps its values: ".dat" volumes are left as they are.
    return volume.values.known() &&
        (volume.scan.labelIntent || !choice.colorTable.empty() || !colorTableBeside(path).empty());
}

// The labels other than the background; several texels may stand for one label.
size_t distinctLabels(const Volume& volume)
{
    // One flag per possible texel value, so each distinct value is converted and inserted once
    // however many voxels hold it.
    std::vector<bool> seen(65536, false);
    std::set<int64_t> labels;
    for (uint16_t texel : labelTexels(volume))
        if (!seen[texel]) {
            seen[texel] = true;
            labels.insert(labelOfTexel(volume, texel));
        }
    labels.erase(0);
    return labels.size();
}

}   // namespace

void chooseLabels(const std::string& path, Volume& volume, const LabelChoice& choice)
{
    // Cleared first, so a volume that is no label map ends without a table even if it had one.
    volume.labels.reset();
    if (!isLabelMap(path, volume, choice))
        return;
    auto table = std::make_shared<LabelTable>();
    // A table named in choice wins over one lying beside the scan.
    const std::string tablePath = choice.colorTable.empty() ? colorTableBeside(path) : choice.colorTable;
    std::string source = "the fixed palette";
    if (!tablePath.empty()) {
        std::string reason;
        if (readColorTable(tablePath, *table, reason))
            source = "'" + tablePath + "'";
        else
            std::fprintf(stderr, "+ %s: the fixed palette colours the labels.\n", reason.c_str());
        std::fflush(stderr);
    }
    volume.labels = table;
    printLine("- Label map: " + std::to_string(distinctLabels(volume)) + " labels, colours from " + source + ".");
}

const SampleTexels& labelTexels(const Volume& volume)
{
    return volume.values.known() ? volume.values.samples : volume.samples;
}

int64_t labelOfTexel(const Volume& volume, uint16_t texel)
{
    // With offset -1024 and step 1, texel 1064 is label 40. Halves round away from zero.
    if (volume.values.known())
        return std::llround(volume.values.offset + volume.values.step * double(texel));
    return std::llround(double(densityOfTexel(texel)) * 4095.0);
}

int labelTexelOf(const Volume& volume, int64_t label)
{
    // The counter is an int because a uint16_t would wrap before reaching 65536 and never end the
    // loop. With offset 0 and step 0.25, texels 2 to 5 all round to label 1, and 2 is returned.
    // Whether a voxel holds that texel is not checked.
    for (int texel = 0; texel < 65536; ++texel)
        if (labelOfTexel(volume, uint16_t(texel)) == label)
            return texel;
    return -1;
}
