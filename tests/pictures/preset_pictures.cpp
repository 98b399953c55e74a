// Pictures of the transfer-function presets for the README: the program itself, in its own X
// server, opens a volume, switches to volume rendering, loads each options file of presets/
// through its file browser and saves the render area with Ctrl+G.
//
//   preset_pictures VOLUME.dat OUTPUT_DIR
//
// Writes OUTPUT_DIR/<preset>.png for every presets/<preset>.xml of the source tree.
#include "tests/support/app_driver.h"
#include "tests/support/test_files.h"

#include <IL/il.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> presetNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".xml")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Columns: the head's x to (1, 0, -1) / sqrt 2, its face (-y) to the eye's diagonal, its top
// (+z) to the screen's up. An options file needs two transfer-function points to load; the
// presets replace them.
const char* const frontView = R"(<?xml version="1.0"?>
<volume_rendering_options>
	<camera>
		<rotation>
			<a11>0.707107</a11><a12>0</a12><a13>-0.707107</a13><a14>0</a14>
			<a21>-0.57735</a21><a22>-0.57735</a22><a23>-0.57735</a23><a24>0</a24>
			<a31>-0.408248</a31><a32>0.816497</a32><a33>-0.408248</a33><a34>0</a34>
			<a41>0</a41><a42>0</a42><a43>0</a43><a44>1</a44>
		</rotation>
		<zoom>0.6</zoom>
	</camera>
	<transferfunction>
		<point><x>0</x><y>0</y><red>0</red><green>0</green><blue>0</blue><alpha>0</alpha></point>
		<point><x>4</x><y>1</y><red>1</red><green>1</green><blue>1</blue><alpha>1</alpha></point>
	</transferfunction>
</volume_rendering_options>
)";

bool fail(const std::string& what)
{
    std::fprintf(stderr, "preset_pictures: %s\n", what.c_str());
    return false;
}

// The screenshot keeps the frame's alpha, which an image viewer shows over its own
// background; the colours are those of the screen, so dropping alpha gives what was seen.
bool saveOpaque(const std::string& from, const std::string& to)
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const bool done = ilLoadImage(from.c_str()) && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) &&
        (fs::remove(to), ilSaveImage(to.c_str()));
    ilDeleteImages(1, &image);
    return done;
}

bool renderPresets(const std::string& volume, const fs::path& output)
{
    const fs::path presets = fs::path(KESTRANE_SOURCE_DIR) / "presets";
    AppRun app({"-datafile", "volume.dat"}, false);
    fs::copy_file(volume, app.path("volume.dat"));
    fs::copy(presets, app.path("presets"));
    app.start();
    if (!app.waitForOutput("- Gradients computed.", 120.0))
        return fail("the volume did not load");
    app.resize(840, 700);   // a narrower render area; the panel keeps its full height
    app.settle();
    if (!app.clickControl("Volume Rendering"))
        return fail("no \"Volume Rendering\" control");
    app.settle();
    app.clickControl("Rendering");
    app.settle();
    if (!app.clickControl("Enable Lighting (only Compositing)"))
        return fail("no lighting switch");
    app.settle();
    app.clickControl("Rendering");
    app.settle();
    // The face towards the eye, the top of the head up, closer than the default.
    writeFile(app.path("front.xml"), frontView);
    app.clickControl("File Browser");
    app.settle();
    if (!app.clickControl("front.xml"))
        return fail("the browser does not list front.xml");
    app.settle();
    bool inFolder = false;
    for (const std::string& name : presetNames(presets)) {
        app.clickControl("File Browser");
        app.settle();
        if (!inFolder && !app.clickControl("presets/"))
            return fail("the browser does not list presets/");
        inFolder = true;
        app.settle();
        if (!app.clickControl(name))
            return fail("the browser does not list " + name);
        app.settle();
        // Keys go to the window under the pointer: the render area, not the panel.
        int x = 0, y = 0, panelWidth = 0, panelHeight = 0;
        app.panelGeometry(x, y, panelWidth, panelHeight);
        app.moveTo(panelWidth + 20, panelHeight - 20);
        app.key("ctrl+g");
        // The browser entered presets/, so the screenshot is written there.
        const std::string shot = "presets/Kestrane0000.png";
        if (!app.waitForFile(shot))
            return fail("no screenshot for " + name);
        app.settle();
        const fs::path target = output / (fs::path(name).stem().string() + ".png");
        if (!saveOpaque(app.path(shot), target.string()))
            return fail("cannot write " + target.string());
        fs::remove(app.path(shot));
        std::printf("%s\n", target.c_str());
    }
    return true;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: preset_pictures VOLUME.dat OUTPUT_DIR\n");
        return 2;
    }
    ilInit();
    fs::create_directories(argv[2]);
    return renderPresets(argv[1], argv[2]) ? 0 : 1;
}
