// A label map's textures: its voxels' label texels (nearest voxel, never filtered across two
// labels) and the colour of every texel's label, 256 x 256 (texel t at column t % 256, row
// t / 256). The shader draws a label map from these where "labelMap" is 1 (volvis/labels.glsl).
#pragma once

#include "volume/volume.h"

// The colours of the 65,536 texels as RGBA bytes, row by row: each the colour of the label
// that texel stands for (volume/label_map.h).
std::vector<uint8_t> labelColorTexels(const Volume& volume);

// Deletes the last volume's label textures and uploads this one's where it is a label map;
// tells the shader whether it is one, and first hit's chosen label. A label map whose textures
// the driver refuses, or a driver without 3D textures, draws it as any other volume.
void uploadLabelTextures(const Volume& volume, int64_t hitLabel);

// First hit on the current label map stops at label from now on (0: at any label shown).
void chooseHitLabel(const Volume& volume, int64_t label);

// The current volume's label textures on their units (0 where it is no label map), and the
// uniforms that say so: what a scene's switch of volumes puts in place.
void bindLabelTextures();
void sendLabelUniforms();
