// The specialised programs: which pass and method each one draws, the "#define" lines that
// make it from the one shader source, and which of them the choice uniforms ("modi",
// "renderpass", "rendermode", "lighting", "gradientsFromDensity", "refineCrossings") select. Plain text and
// integers, no GL.
#pragma once

#include "core/modes.h"

#include <array>
#include <string>

enum class ShaderVariant {
    Slice,
    EntryExit,
    Postprocessing,
    Compositing,
    CompositingLit,
    XRay,
    Mip,
    FirstHit,
    Reference,
    // Lit compositing and first hit with the gradients worked out from the densities, for
    // volumes that keep no gradient texture.
    CompositingLitFromDensity,
    FirstHitFromDensity,
    // The same with the gradients of the coarse gradient texture, for frames at the half level.
    CompositingLitFromCoarseGradients,
    FirstHitFromCoarseGradients,
    // First hit in the still frames that search the segments where the surface may lie.
    FirstHitSearchingCrossings,
    FirstHitFromDensitySearchingCrossings,
    DragImage,   // a drag frame's smaller picture scaled up to the view
    // The still frames' average, drawn where the ray-casting pass would draw.
    StillFrameAverage,
};

// The values of the choice uniforms that a variant stands for; anyChoice where it does not
// depend on one (then it has no "#define" for it).
inline constexpr int anyChoice = -1;

struct VariantChoice {
    ShaderVariant variant;
    int modi, renderpass, rendermode, lighting, gradientsFromDensity, refineCrossings;
};

inline constexpr int shaderVariantCount = static_cast<int>(ShaderVariant::StillFrameAverage) + 1;

// One entry per variant, in ShaderVariant's order. The values are those the shader's main()
// tells apart (variantFor says how other values read).
constexpr std::array<VariantChoice, shaderVariantCount> variantChoiceTable()
{
    constexpr int slicing = modeValue(Modi::slicing), volume = modeValue(Modi::volume);
    constexpr int rays = modeValue(RenderPass::rays), entryExit = modeValue(RenderPass::entryExit),
                  edges = modeValue(RenderPass::edges), dragScaleUp = modeValue(RenderPass::dragScaleUp),
                  stillAverage = modeValue(RenderPass::stillAverage);
    constexpr int compositing = modeValue(RenderMode::compositing), xray = modeValue(RenderMode::xray),
                  mip = modeValue(RenderMode::mip), firstHit = modeValue(RenderMode::firstHit),
                  referenceSum = modeValue(RenderMode::referenceSum);
    constexpr int any = anyChoice;
    return {{
        {ShaderVariant::Slice, slicing, any, any, any, any, any},
        {ShaderVariant::EntryExit, volume, entryExit, any, any, any, any},
        {ShaderVariant::Postprocessing, volume, edges, any, any, any, any},
        {ShaderVariant::Compositing, volume, rays, compositing, 0, any, any},
        {ShaderVariant::CompositingLit, volume, rays, compositing, 1, 0, any},
        {ShaderVariant::XRay, volume, rays, xray, any, any, any},
        {ShaderVariant::Mip, volume, rays, mip, any, any, any},
        {ShaderVariant::FirstHit, volume, rays, firstHit, any, 0, 0},
        {ShaderVariant::Reference, volume, rays, referenceSum, any, any, any},
        {ShaderVariant::CompositingLitFromDensity, volume, rays, compositing, 1, 1, any},
        {ShaderVariant::FirstHitFromDensity, volume, rays, firstHit, any, 1, 0},
        {ShaderVariant::CompositingLitFromCoarseGradients, volume, rays, compositing, 1, 2, any},
        {ShaderVariant::FirstHitFromCoarseGradients, volume, rays, firstHit, any, 2, any},
        {ShaderVariant::FirstHitSearchingCrossings, volume, rays, firstHit, any, 0, 1},
        {ShaderVariant::FirstHitFromDensitySearchingCrossings, volume, rays, firstHit, any, 1, 1},
        {ShaderVariant::DragImage, volume, dragScaleUp, any, any, any, any},
        {ShaderVariant::StillFrameAverage, volume, stillAverage, any, any, any, any},
    }};
}
inline constexpr std::array<VariantChoice, shaderVariantCount> variantChoices = variantChoiceTable();

constexpr bool variantChoicesInOrder()
{
    for (int v = 0; v < shaderVariantCount; ++v)
        if (static_cast<int>(variantChoices[v].variant) != v)
            return false;
    return true;
}
static_assert(variantChoicesInOrder(), "variantChoices holds every ShaderVariant once, in order");

// The last values the host gave the choice uniforms; all start at 0, like GL's uniforms.
struct ProgramChoice {
    int modi = 0;
    int renderpass = 0;
    int rendermode = 0;
    int lighting = 0;
    int gradientsFromDensity = 0;
    int refineCrossings = 0;
};

// Records value when name is one of the choice uniforms; says whether it was.
bool updateProgramChoice(ProgramChoice& choice, const char* name, int value);

// The program that draws what the full shader would draw with these uniform values.
ShaderVariant variantFor(const ProgramChoice& choice);

// source with the variant's "#define" lines inserted after its first line (the version line),
// and a "#line" so that compiler messages keep the file's own line numbers.
std::string specialisedSource(const std::string& source, ShaderVariant variant);
