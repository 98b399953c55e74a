// What the views show over the picture with "-viewcontrols on": the slice view's edge labels
// and the voxel under the pointer, the 3D view's orientation marker, and the window while it
// is dragged. They are drawn after the frame and so never enter a screenshot, which reads back
// the frame alone (screenshot.cpp): a saved picture is the volume as it is shown, unlabelled.
#pragma once

// Draws them into the back buffer over the frame just drawn; nothing without the controls,
// data or 3D textures.
void drawViewOverlays();
