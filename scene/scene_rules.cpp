/*
 * Answers small questions for the panel from the arguments alone: slice numbers and positions,
 * clipping limits, what kind of file a name denotes, and message texts. Nothing here keeps state,
 * so the functions can be called in any order.
 */
#include "scene/scene_rules.h"

#include "core/render_state.h"
#include "import/scan_reader.h"

const char* const noOptionsWithoutDataText = "Error! No data file loaded.";
const char* const wrongFileTypeText = "Error! Only dat-files and xml-files are permitted.";
const char* const nothingSavedText = "Error! Nothing saved, because no data file is loaded.";

int sliceCountFor(int direction, int countX, int countY, int countZ)
{
    if (direction == 0)
        return countX;
    if (direction == 1)
        return countY;
    return countZ;
}

int clampSliceNumber(int n, int count)
{
    // count is tested as well, since n = 5 with count = 0 would otherwise return 0.
    if (n < 1 || count < 1)
        return 1;
    return n > count ? count : n;
}

float slicePositionFor(int n, int count)
{
    if (count <= 1)
        return 0.5f;
    // With 5 slices, slice 2 gives 1 / 4 = 0.25. n is not clamped here: a number outside 1..count
    // lands outside 0..1.
    return static_cast<float>(n - 1) / static_cast<float>(count - 1);
}

float clipUpperLimit(float otherFraction)
{
    const double limit = static_cast<double>(maxClipSum) - static_cast<double>(otherFraction);
    return limit > 0.0 ? static_cast<float>(limit) : 0.0f;
}

FileKind fileKindOf(const std::string& name)
{
    if (!name.empty() && name.back() == '/')
        return FileKind::Scan;   // a folder chosen as a series
    // Without this test size() - 4 would wrap round for short names and substr would throw.
    if (name.size() < 4)
        return FileKind::Other;
    const std::string extension = name.substr(name.size() - 4);
    if (extension == ".dat" || extension == ".DAT")
        return FileKind::Volume;
    if (extension == ".xml" || extension == ".XML")
        return FileKind::Options;
    if (isScanName(name))
        return FileKind::Scan;
    return FileKind::Other;
}

std::string sliceCaptionText(char axis, int count)
{
    return std::string("Choose ") + axis + "-Slice [1..." + std::to_string(count) + "]";
}

std::string loadFailureText(const std::string& reason)
{
    return "Error! Could not load the data file: " + reason;
}

std::string optionsFailureText(const char* operation, const std::string& reason)
{
    return std::string("Error! Could not ") + operation + " the options: " + reason;
}
