// What kestrane-render is asked for, read from its command line: the volume, the picture file,
// the options files and the settings that the viewer's panel would make. Plain C++, no GL; the
// checks that need the volume (the slice number) are made once it is loaded.
#pragma once

#include "core/modes.h"
#include "volume/label_map.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The viewer's render area in its first window (1024 x 700 less the panel's 320 columns).
constexpr int defaultPictureWidth = 704;
constexpr int defaultPictureHeight = 700;

struct SliceChoice {
    int direction = 0;   // 0 x, 1 y, 2 z, as the panel's "X-Direction" ...
    int number = 1;      // 1-based, as the panel's "Nr.:"
};

struct RenderRequest {
    std::string volume;
    std::string output;
    std::vector<std::string> optionsFiles;   // loaded in turn, as chosen one after another
    std::string overlay;                     // a second volume laid over the first; empty: none
    std::string overlayColorTable;           // its labels' table; empty: one beside it
    RenderMode rendermode = RenderMode::compositing;   // the panel's "Methods"
    bool lighting = false;
    std::optional<float> isoValue;   // else the panel's initial value
    bool adaptiveStep = false;
    std::optional<float> stepSize;   // else the panel's initial value
    int width = defaultPictureWidth;
    int height = defaultPictureHeight;
    std::optional<SliceChoice> slice;   // the slicing view instead of ray casting
    bool fourViews = false;             // "--layout four": the viewer's four views in one picture
    int turntableFrames = 0;            // 0: one picture
    bool singleFrame = false;   // one frame, not the converged average of the still frames
    bool distributed = false;   // each MPI rank draws its part of the volume (one rank: as without)
    size_t hostMemory = 0;      // bytes a store's level may take while read; 0: the memory available
    int64_t volumeInSeries = 1;   // of a scan of several volumes, counted from 1
    LabelChoice labels;         // --labels, --colortable, --hitlabel: as the viewer's options
    bool helpWanted = false;
};

struct ParsedRequest {
    RenderRequest request;
    std::string error;   // empty when the command line is fine
};

// arguments without the program name.
ParsedRequest parseRenderRequest(const std::vector<std::string>& arguments);

// "WxH" with two whole numbers of at least 1; false for anything else.
bool parsePictureSize(const std::string& text, int& width, int& height);

// The file of turntable frame `frame`: OUTPUT-0000.png for OUTPUT.png.
std::string turntableFrameName(const std::string& output, int frame);

extern const char* const renderUsage;
