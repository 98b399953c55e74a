// Stepping through the volumes of a series in time (volume/volume_series.h) in a scene: only
// the samples go up again, with what is made from them (the gradients, the brick grid and its
// classification by the transfer function, the slice view's pairs, the histogram). None of the
// load sequence's resets: the transfer function, light, camera, slices and clipping stay, the
// status line keeps its text, and nothing is printed.
#pragma once

class Scene;

// The scene's volumes in the series; 1 for a volume without one.
int volumeCountInTime(Scene& scene);
// 0-based.
int shownVolumeInTime(Scene& scene);
// Shows volume index (0-based, wrapping at either end); false when there is nothing to change.
bool showVolumeInTime(Scene& scene, int index);
// The volume steps on (or back, for a negative count) from the one shown.
bool stepVolumeInTime(Scene& scene, int steps);
