// The viewer's modes, named once. The drawing code compares with these names, and the fragment
// shader gets the same numbers as "#define" lines (modeConstants, inserted with the other shader
// constants), so neither side spells a mode as a bare number. The numbers are those the options
// files and the panel's radio groups store: they never change.
#pragma once

#include <array>

// "modi": what the render area shows.
enum class Modi : int { slicing = 0, volume = 1 };

// One draw of the fragment shader ("renderpass").
enum class RenderPass : int {
    rays = 0,           // one ray per front-face fragment, by the render mode
    entryExit = 1,      // the box surface's texture-space position
    edges = 3,          // unsharp-mask edge enhancement of the rays' image
    dragScaleUp = 4,    // a drag frame's smaller picture scaled up over the view
    stillAverage = 5,   // the still frames' average
};

// "rendermode": how the samples along a ray are combined.
enum class RenderMode : int { compositing = 0, xray = 1, mip = 2, firstHit = 3, referenceSum = 4 };

// "stepmode": the step along a ray.
enum class StepMode : int { adaptive = 0, fixed = 1 };

constexpr int modeValue(Modi m) { return static_cast<int>(m); }
constexpr int modeValue(RenderPass p) { return static_cast<int>(p); }
constexpr int modeValue(RenderMode m) { return static_cast<int>(m); }
constexpr int modeValue(StepMode m) { return static_cast<int>(m); }

struct ModeConstant {
    const char* macro;
    int value;
};

// The macros the shader compares "modi", "renderpass", "rendermode" and "stepmode" with.
inline constexpr std::array<ModeConstant, 14> modeConstants = {{
    {"MODI_SLICING", modeValue(Modi::slicing)},
    {"MODI_VOLUME", modeValue(Modi::volume)},
    {"PASS_RAYS", modeValue(RenderPass::rays)},
    {"PASS_ENTRY_EXIT", modeValue(RenderPass::entryExit)},
    {"PASS_EDGES", modeValue(RenderPass::edges)},
    {"PASS_DRAG_SCALE_UP", modeValue(RenderPass::dragScaleUp)},
    {"PASS_STILL_AVERAGE", modeValue(RenderPass::stillAverage)},
    {"MODE_COMPOSITING", modeValue(RenderMode::compositing)},
    {"MODE_XRAY", modeValue(RenderMode::xray)},
    {"MODE_MIP", modeValue(RenderMode::mip)},
    {"MODE_FIRST_HIT", modeValue(RenderMode::firstHit)},
    {"MODE_REFERENCE_SUM", modeValue(RenderMode::referenceSum)},
    {"STEP_ADAPTIVE", modeValue(StepMode::adaptive)},
    {"STEP_FIXED", modeValue(StepMode::fixed)},
}};
