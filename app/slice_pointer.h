// The voxel under the pointer in the slice view and the line that tells its value (with
// "-viewcontrols on"). Plain arithmetic over the slice quad and the orthographic projection
// that the slice view is drawn with; view_controls.cpp keeps the pointer.
#pragma once

#include "render/render_geometry.h"
#include "scene/view_layout.h"
#include "volume/ini_file.h"
#include "volume/volume.h"

struct SceneOverlay;

#include <string>
#include <vector>

// The voxel (0-based per axis) whose cell holds the slice point under the pixel (x, y), counted
// from the top-left corner of a view of width x height pixels drawn with projectionExtent of
// aspect; false where the pixel shows no slice.
bool voxelUnderPointer(
    int x, int y, int width, int height, float aspect, const SliceQuad& quad, const VolumeGrid& grid, int voxel[3]);
// The same for a view that shows the visible extent of the projection (zoomed or panned).
bool voxelUnderPointer(int x, int y, int width, int height, const ProjectionExtent& visible, const SliceQuad& quad,
    const VolumeGrid& grid, int voxel[3]);

// Where the plane of another axis at a texture coordinate crosses the slice quad: a line up
// the quad at that fraction of its width (vertical), or across it at that fraction of its
// height; false for the slice's own axis or a fraction outside the quad.
struct QuadLine {
    bool vertical = false;
    float fraction = 0.0f;
};
bool planeOnQuad(const SliceQuad& quad, int axis, float position, QuadLine& line);

// "Voxel 13, 41, 8: 2047" (1-based like the slice numbers; the stored value 0..4095), then
// "scan 312.5" where the converter's window is known.
std::string voxelReadout(const int voxel[3], float density, const ScanFacts& scan);

// A scan's value as the readout shows it: an integer in full, another number to the digits
// that its step between neighbouring values (the values' quantum) resolves, and five at least.
std::string valueText(double value, double step);

// The readout of the voxel of volume: a scan opened directly tells the file's own value
// ("Voxel 13, 41, 8: -1024", its slope and intercept applied), any other volume its stored value
// as voxelReadout does. With finer, voxel is finer's and its value is read from it.
std::string volumeReadout(const Volume& volume, const int voxel[3], const FinerVolume* finer = nullptr);
// The same followed by the overlay's value there (", overlay 37"; ", overlay outside" beyond it)
// when the scene has an overlay (at the voxel of volume that holds finer's).
std::string readoutWithOverlay(
    const Volume& volume, const SceneOverlay& overlay, const int voxel[3], const FinerVolume* finer = nullptr);

// The finer volume the readout reads (a store's level 0 under a coarser level), or none.
const FinerVolume* readoutFiner(const FinerVolume& finer);
// The grid the pointer's voxel is counted on: finer's counts over volume's extent, else volume's.
VolumeGrid readoutGrid(const Volume& volume, const FinerVolume* finer);

// A label map's readout: its label and the label's name ("Voxel 13, 41, 8: label 5 Precentral_L").
std::string labelReadout(const Volume& volume, const int voxel[3]);

// The four views' readout, bottom line first. A volume read from a scan tells the file's own
// voxel, counted from 0 as the file's matrix counts it, and its value ("Voxel i, j, k 12, 40, 7:
// -1024"), then where the file places it, in millimetres of its system ("RAS -12.5, 30, 44.5
// mm"); any other volume, or finer's voxel, the line of volumeReadout.
std::vector<std::string> scanReadout(
    const Volume& volume, const int voxel[3], const FinerVolume* finer = nullptr);
