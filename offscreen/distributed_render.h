// kestrane-render --distributed under mpirun: each rank reads its slab of the volume (only its
// part of the file), draws it in the whole volume's frame into a picture of the whole view, and
// rank 0 composites the pictures (distributed/compositing.h) and writes the file. With one rank
// it is the one-process run.
#pragma once

#include "offscreen/headless_context.h"
#include "offscreen/render_request.h"
#include "offscreen/tile_plan.h"

#include <functional>
#include <string>
#include <vector>

// The one-process run's own steps around the scene, which the ranks take part in.
struct PictureSteps {
    std::function<int(const RenderRequest&)> renderAlone;
    std::function<bool(const std::string& output, std::string& error)> outputFolderExists;
    std::function<bool(std::string& error)> initializeDevIL;
    std::function<PixelSize(const HeadlessContext&)> tileLimit;
    std::function<bool(const RenderRequest&, const std::vector<Band>&, std::string&)> fitsInMemory;
    std::function<bool(const std::string& name, int width, int height, std::vector<unsigned char>& pixels,
        std::string& error)>
        writePicture;
};

// The process's status: 0, or 1 when any rank failed (rank 0 names it and its reason, and no
// picture file is written).
int renderDistributed(int& argc, char**& argv, const RenderRequest& request, const PictureSteps& steps);
