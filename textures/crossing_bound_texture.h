// The crossing bounds of volume/crossing_bounds.h as a texture on their unit, for first hit's
// still frames.
#pragma once

struct Volume;

// Whether they are on their unit: volumeTextures.crossingBoundsKept, set by uploadCrossingBounds.

// The bounds of volume as a texture on their unit, replacing any earlier ones; where the
// driver cannot take them, volumeTextures.crossingBoundsKept stays false (first hit then marches as before).
void uploadCrossingBounds(const Volume& volume);
// Made when first asked for (the still frames of first hit), once per volume, of the volume the
// rays read (rayCast): a load does not wait for what most views never use. Only a volume in one
// texture has them.
void prepareCrossingBounds(const Volume& rayCast, bool inOneTexture);
// Gone with the volume's textures; the next volume's are made anew when asked for.
void deleteCrossingBounds();
