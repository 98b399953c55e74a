#include "render/orientation.h"

#include "render/render_geometry.h"

namespace {

const char* const patientSides[3][2] = {{"R", "L"}, {"P", "A"}, {"S", "I"}};
const char* const axisNames[3] = {"x", "y", "z"};

// The axis along which the texture coordinate changes from one corner to another, and
// whether it grows.
struct AxisEnd {
    int axis = 2;
    bool high = true;
};

AxisEnd axisBetween(const float from[3], const float to[3])
{
    AxisEnd end;
    for (int axis = 0; axis < 3; ++axis)
        if (from[axis] != to[axis]) {
            end.axis = axis;
            end.high = to[axis] > from[axis];
        }
    return end;
}

std::string labelOf(const AxisEnd& end, bool towardsEnd, bool axesKnown)
{
    return axisEndLabel(end.axis, end.high == towardsEnd, axesKnown);
}

// One direction of the volume's frame: an axis and its sign.
struct Direction {
    int axis;
    float sign;
};

struct ViewDirections {
    Direction towardsEye, up;
};

// In StandardView's order.
const ViewDirections viewDirections[] = {
    {{1, 1.0f}, {2, -1.0f}},    // anterior: the front (+y) to the eye, the head (-z) up
    {{1, -1.0f}, {2, -1.0f}},   // posterior
    {{0, 1.0f}, {2, -1.0f}},    // left: the patient's left (+x) to the eye
    {{0, -1.0f}, {2, -1.0f}},   // right
    {{2, -1.0f}, {1, 1.0f}},    // superior: the head to the eye, the face up
    {{2, 1.0f}, {1, 1.0f}},     // inferior
};

void setVector(const Direction& d, float v[3])
{
    v[0] = v[1] = v[2] = 0.0f;
    v[d.axis] = d.sign;
}

}   // namespace

std::string axisEndLabel(int axis, bool highEnd, bool axesKnown)
{
    if (axis < 0 || axis > 2)
        return "";
    if (axesKnown)
        return patientSides[axis][highEnd ? 1 : 0];
    return std::string(highEnd ? "+" : "-") + axisNames[axis];
}

std::string markedApproximate(const std::string& label, bool approximate)
{
    return approximate && !label.empty() ? "~" + label : label;
}

EdgeLabels markedApproximate(const EdgeLabels& labels, bool approximate)
{
    return {markedApproximate(labels.left, approximate), markedApproximate(labels.right, approximate),
        markedApproximate(labels.top, approximate), markedApproximate(labels.bottom, approximate)};
}

EdgeLabels sliceEdgeLabels(int direction, bool axesKnown)
{
    // Corners: bottom left, bottom right, top right, top left.
    const SliceQuad quad = computeSliceQuad(direction, 0.5f, 2, 2, 2);
    const AxisEnd across = axisBetween(quad.texCoords[0], quad.texCoords[1]);
    const AxisEnd upwards = axisBetween(quad.texCoords[0], quad.texCoords[3]);
    EdgeLabels labels;
    labels.left = labelOf(across, false, axesKnown);
    labels.right = labelOf(across, true, axesKnown);
    labels.bottom = labelOf(upwards, false, axesKnown);
    labels.top = labelOf(upwards, true, axesKnown);
    return labels;
}

void standardViewAxes(StandardView view, float axes[9])
{
    const ViewDirections& d = viewDirections[static_cast<int>(view)];
    float back[3], up[3];
    setVector(d.towardsEye, back);
    setVector(d.up, up);
    // The screen's right is up x back; the rows of the rotation are right, up and back.
    const float right[3] = {up[1] * back[2] - up[2] * back[1], up[2] * back[0] - up[0] * back[2],
        up[0] * back[1] - up[1] * back[0]};
    const float* rows[3] = {right, up, back};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            axes[column * 3 + row] = rows[row][column];
}
