// Orientation of the volume's axes: which side of the patient each end of an axis faces, for
// volumes whose axes kestrane-import put in the patient's order (x from the patient's right to
// left, y from back to front, z from head to feet), and plain x, y, z otherwise. From it the
// labels of the slice view's edges, the orientation marker's letters and the standard views of
// the 3D view. Plain, no GL; the drawing is the view's (app/view_overlays.h).
#pragma once

#include <string>

// "R"/"L", "P"/"A", "S"/"I" for the low and high end of x, y, z when the axes are known;
// "-x"/"+x", "-y"/"+y", "-z"/"+z" otherwise.
std::string axisEndLabel(int axis, bool highEnd, bool axesKnown);

// A patient side of an oblique or tilted scan, whose axes are the patient's only roughly:
// "~R" (the label as it is when not approximate).
std::string markedApproximate(const std::string& label, bool approximate);

struct EdgeLabels {
    std::string left, right, top, bottom;
};

// All four marked as approximate.
EdgeLabels markedApproximate(const EdgeLabels& labels, bool approximate);

// The labels at the edges of the slice view in direction 0 = x, 1 = y, anything else = z,
// read off the texture coordinates its quad is drawn with.
EdgeLabels sliceEdgeLabels(int direction, bool axesKnown);

// The six views of the 3D view along the volume's axes. Each has its side of the patient
// towards the eye with the head up; from above and below, the face is up.
enum class StandardView { Anterior, Posterior, Left, Right, Superior, Inferior };

// The view's rotation of the volume's axes into the eye's frame (x right, y up, z towards the
// eye), column-major 3 x 3: column a is where axis a points on the screen.
void standardViewAxes(StandardView view, float axes[9]);
