// The real program started on a small generated demo head (40 x 40 x 30, with a side file when
// one is given), with the render view's place in the window, for the tests of the view's own
// mouse and keys.
#pragma once

#include "tests/system/panel_test_support.h"
#include "tools/volume_shapes.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

struct DemoHeadRun {
    AppRun app;
    panel_test::PanelRun panel{app};
    int left = 0, width = 0, height = 0;   // the render view's left edge and the window's size

    explicit DemoHeadRun(std::vector<std::string> args, const std::string& sideFile = "")
        : DemoHeadRun(args, [](const std::string& path) { writeShapeFile(path, VolumeShape::Demo, 40, 40, 30); },
              sideFile)
    {
    }

    // Another volume in head.dat, written by writeVolume.
    DemoHeadRun(std::vector<std::string> args, const std::function<void(const std::string& path)>& writeVolume,
        const std::string& sideFile = "")
        : app(args, false)
    {
        writeVolume(app.path("head.dat"));
        if (!sideFile.empty())
            std::ofstream(app.path("head.ini")) << sideFile;
        app.start();
        if (!app.waitForOutput("- Gradients computed."))
            return;
        app.settle();
        left = panel.renderLeft();
        app.windowSize(width, height);
    }

    int centreX() const { return left + (width - left) / 2; }
    int centreY() const { return height / 2; }
};
