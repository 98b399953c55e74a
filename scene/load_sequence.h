// The load sequence from a file name to a ready-to-render scene, in its one order: read the
// volume and upload its intensity texture, refresh the panel's slice controls, rebuild the
// renderer objects (the new transfer-function editor classifies the bricks), compute and upload
// the gradients, mark the data as loaded (and keep the camera for the view controls' reset).
// A failed read changes nothing but the status line.
#pragma once

#include "render/render_geometry.h"
#include "volume/volume.h"

#include <functional>
#include <string>

// The steps of the sequence that lie outside the volume's own: the scene's (Scene::loadSteps),
// the program's with its panel (app/program_load.h), or a test's or tool's own.
struct LoadSteps {
    std::function<void()> refreshSliceControls;
    std::function<void(const VolumeGrid& grid)> createRenderObjects;
    std::function<void(const std::string& path)> markLoaded;
    std::function<void(const std::string& reason)> reportFailure;
    // The volume's reader; empty: the one its file name asks for.
    VolumeFileReader reader;
};

// The reader a file's name asks for: stores, scans, else the ".dat" reader.
VolumeFileReader volumeReaderFor(const std::string& path);

// Runs the sequence with the main window's context current; returns whether the file loaded.
// Empty steps are skipped.
bool loadDataSet(const std::string& path, const LoadSteps& steps);
