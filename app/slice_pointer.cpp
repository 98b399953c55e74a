/*
 * Finds the voxel under the pointer and writes the text that describes it. The pixel becomes a
 * place on the slice's quad, whose texture coordinates give the voxel in the grid passed in. With
 * a finer volume that grid comes from readoutGrid, so the indices are finer's, and the same finer
 * must go to the readout functions. Indices count from 0 inside; voxelText shows them from 1,
 * while scanReadout shows the file's own indices as they are.
 */
#include "app/slice_pointer.h"

#include "scene/overlay.h"

#include "app/density_window.h"
#include "render/render_objects.h"
#include "scene/view_layout.h"
#include "volume/label_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>

bool voxelUnderPointer(
    int x, int y, int width, int height, float aspect, const SliceQuad& quad, const VolumeGrid& grid, int voxel[3])
{
    return voxelUnderPointer(x, y, width, height, projectionExtent(aspect), quad, grid, voxel);
}

// Returns false for an empty view or a pixel off the quad, and leaves voxel untouched then.
bool voxelUnderPointer(int x, int y, int width, int height, const ProjectionExtent& e, const SliceQuad& quad,
    const VolumeGrid& grid, int voxel[3])
{
    if (width <= 0 || height <= 0)
        return false;
    // The pixel's centre in the projection's units, y upwards, then its place on the quad.
    const float u = e.left + (x + 0.5f) / width * (e.right - e.left);
    const float v = e.top - (y + 0.5f) / height * (e.top - e.bottom);
    // The quad is centred on the origin, so u = 0 is halfway across.
    const float across = u / quad.width + 0.5f;
    const float upwards = v / quad.height + 0.5f;
    // Written as a negated test so that NaN, as from 0 divided by a zero quad width, is refused
    // too.
    if (!(across >= 0.0f && across < 1.0f && upwards >= 0.0f && upwards < 1.0f))
        return false;
    // Corners: bottom left, bottom right, top right, top left.
    const auto& c = quad.texCoords;
    for (int axis = 0; axis < 3; ++axis) {
        // Three corners are enough: start at the bottom left and add the shares of the bottom and
        // left edges. This also covers mirrored slices, whose coordinates run from 1 down to 0.
        const float t = c[0][axis] + across * (c[1][axis] - c[0][axis]) + upwards * (c[3][axis] - c[0][axis]);
        const int count = std::max(grid.counts[axis], 1);
        // The clamp is for t = 1, reached at the edge of a mirrored slice: with 256 voxels it
        // gives 256, which becomes 255.
        voxel[axis] = std::clamp(static_cast<int>(std::floor(t * count)), 0, count - 1);
    }
    return true;
}

// Finds where the plane at position on axis crosses the quad, as a fraction from its left or
// bottom edge; false when the line would lie outside.
bool planeOnQuad(const SliceQuad& quad, int axis, float position, QuadLine& line)
{
    const auto& c = quad.texCoords;
    const float across = c[1][axis] - c[0][axis], upwards = c[3][axis] - c[0][axis];
    // The axis is constant over the quad: the plane is parallel to the slice and draws no line,
    // and the division below would be by zero.
    if (across == 0.0f && upwards == 0.0f)
        return false;
    line.vertical = across != 0.0f;
    // Also right for a mirrored axis: running from 1 to 0, position 0.25 gives (0.25 - 1) / -1 =
    // 0.75.
    line.fraction = (position - c[0][axis]) / (line.vertical ? across : upwards);
    return line.fraction >= 0.0f && line.fraction <= 1.0f;
}

namespace {
std::string voxelText(const int voxel[3])
{
    return "Voxel " + std::to_string(voxel[0] + 1) + ", " + std::to_string(voxel[1] + 1) + ", " +
        std::to_string(voxel[2] + 1) + ": ";
}
}   // namespace

std::string voxelReadout(const int voxel[3], float density, const ScanFacts& scan)
{
    std::string text = voxelText(voxel) + std::to_string(storedValue(density));
    if (scan.windowKnown)
        text += ", scan " + shortNumber(scanValue(density, scan));
    return text;
}

std::string valueText(double value, double step)
{
    char text[40];
    // Plain whole numbers only when the step is whole too; below 1e15 a double still holds each of
    // them exactly.
    if (value == std::floor(value) && std::fabs(value) < 1e15 && step == std::floor(step)) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    int digits = 5;
    // Enough digits to tell neighbouring steps apart: 1234.56 with step 0.01 is 123456 steps,
    // whose logarithm 5.09 rounds up to 6, plus one makes 7 digits. 17 is as many as a double
    // needs.
    if (step > 0.0 && std::fabs(value) > step)
        digits = std::clamp(int(std::ceil(std::log10(std::fabs(value) / step))) + 1, 5, 17);
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// Needs volume.labels to be set. A label without a name shows its number alone.
std::string labelReadout(const Volume& volume, const int voxel[3])
{
    const int64_t label = labelAt(volume, volume.indexOf(voxel[0], voxel[1], voxel[2]));
    const std::string name = volume.labels->nameOf(label);
    return voxelText(voxel) + "label " + std::to_string(label) + (name.empty() ? "" : " " + name);
}

namespace {
// What follows the voxel in the readout: a label map's label, the file's value, else the stored
// one (and the scan's); finer's own when the voxel is finer's.
std::string valueReadout(const Volume& volume, const int voxel[3], const FinerVolume* finer)
{
    // Comes before the other cases, because the voxel indexes finer's grid and would point to the
    // wrong place in volume's labels and values.
    if (finer) {
        try {
            // The voxel's text is built again only to measure the prefix to cut off.
            return voxelReadout(voxel, finer->densityAt(voxel[0], voxel[1], voxel[2]), volume.scan)
                .substr(voxelText(voxel).size());
        } catch (const std::exception&) {
            return "not read";   // the slice view says why on the error stream
        }
    }
    if (volume.labels)
        return labelReadout(volume, voxel).substr(voxelText(voxel).size());
    if (!volume.values.known()) {
        const std::string text = voxelReadout(voxel, volume.density(voxel[0], voxel[1], voxel[2]), volume.scan);
        return text.substr(voxelText(voxel).size());
    }
    return valueText(volume.values.valueAt(volume.indexOf(voxel[0], voxel[1], voxel[2])), volume.values.step);
}

// The voxel of volume that holds finer's voxel.
std::array<int, 3> coarseVoxel(const Volume& volume, const FinerVolume& finer, const int voxel[3])
{
    const int sizes[3] = {volume.sizeX, volume.sizeY, volume.sizeZ};
    std::array<int, 3> coarse{};
    // Multiplied in 64 bits before dividing, rounding down: voxel 1023 of 1024 falls into voxel
    // 255 of 256.
    for (int a = 0; a < 3; ++a)
        coarse[size_t(a)] = int(int64_t(voxel[a]) * sizes[a] / std::max(finer.size[a], 1));
    return coarse;
}

// Millimetres to a hundredth, without trailing zeros ("-12.5", "30", never "-0").
std::string millimetreText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string number = text;
    // Two decimals are printed, so the point stops the zeros from being eaten further: "30.00"
    // becomes "30." and then "30", and "-0.00" ends as "-0", which is replaced.
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.')
        number.pop_back();
    return number == "-0" ? "0" : number;
}
}   // namespace

std::string volumeReadout(const Volume& volume, const int voxel[3], const FinerVolume* finer)
{
    return voxelText(voxel) + valueReadout(volume, voxel, finer);
}

// Without a densityAt function there is nothing to read from, and null makes the readouts use the
// volume itself.
const FinerVolume* readoutFiner(const FinerVolume& finer) { return finer.densityAt ? &finer : nullptr; }

VolumeGrid readoutGrid(const Volume& volume, const FinerVolume* finer)
{
    VolumeGrid grid = volumeGridOf(volume);
    if (!finer)
        return grid;
    for (int a = 0; a < 3; ++a) {
        // Spacing before counts, since it needs the old count. The extent stays the same: 256
        // voxels of 1.0 become 1024 of 0.25.
        grid.spacing[a] = grid.counts[a] * grid.spacing[a] / float(std::max(finer->size[a], 1));
        grid.counts[a] = finer->size[a];
    }
    return grid;
}

std::vector<std::string> scanReadout(const Volume& volume, const int voxel[3], const FinerVolume* finer)
{
    const ScanGeometry& geometry = volume.scan.geometry;
    // The geometry is applied to the volume's own voxels, so finer indices get the plain single
    // line.
    if (!geometry.known() || finer)
        return {volumeReadout(volume, voxel, finer)};
    const ScanPoint at{double(voxel[0]), double(voxel[1]), double(voxel[2])};
    const ScanPoint file = geometry.fileOfVoxel(at);
    std::vector<std::string> lines{"Voxel i, j, k " + std::to_string(std::lround(file[0])) + ", " +
        std::to_string(std::lround(file[1])) + ", " + std::to_string(std::lround(file[2])) + ": " +
        valueReadout(volume, voxel, nullptr)};
    // The position in millimetres is a second line, present only when the file's placement is
    // known.
    if (geometry.placement.known()) {
        const ScanPoint mm = geometry.millimetresOfFile(file);
        lines.push_back(geometry.placement.system + " " + millimetreText(mm[0]) + ", " + millimetreText(mm[1]) +
            ", " + millimetreText(mm[2]) + " mm");
    }
    return lines;
}

std::string readoutWithOverlay(
    const Volume& volume, const SceneOverlay& overlay, const int voxel[3], const FinerVolume* finer)
{
    std::string text = volumeReadout(volume, voxel, finer);
    if (!overlay.active())
        return text;
    double value = 0.0;
    // The overlay is looked up by the volume's voxel, so a finer one is converted first.
    const std::array<int, 3> held =
        finer ? coarseVoxel(volume, *finer, voxel) : std::array<int, 3>{voxel[0], voxel[1], voxel[2]};
    if (!overlayValueAt(overlay, held.data(), value))
        return text + ", overlay outside";
    const ScanValues& values = overlay.volume.values;
    // Without file values the step is one stored step, so 0.5 is about 2048 steps and gets the
    // minimum of five digits.
    text += ", overlay " + valueText(value, values.known() ? values.step : 1.0 / 4095.0);
    if (const std::string name = overlayLabelName(overlay, value); !name.empty())
        text += " " + name;
    return text;
}
