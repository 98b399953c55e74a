// Stores open at once: a store whose level to show is large (past storeAtOnceVoxels) opens at
// its coarsest level, and the finer level is read on a thread of its own while the window draws
// the coarse one; the status line says so ("Datafile: head.zarr, store level 3, still loading
// level 1 (192 MB, 2 s)"). When the read is done, the finer level is loaded as a load of the same
// file would load it, the view kept; a read that fails is said and the coarse level stays.
// Every other volume, and a store whose level reads quickly, loads as before.
#pragma once

#include <cstddef>
#include <string>

// The largest level read before the first picture, in voxels: 16 M (a 256^3 read, a fraction
// of a second), or KESTRANE_STORE_AT_ONCE when it is set to a whole number.
size_t storeAtOnceVoxels();

// Loads any volume into the viewer's scene as loadProgramVolume does, a store coarse first;
// true when it loaded (the coarse level, for a store refined later). A finer level still being
// read for an earlier store is dropped (its read ends on its own).
bool loadViewerVolume(const std::string& path);

// Whether a finer level is being read.
bool storeRefinementRunning();
