// The specialised programs: which pass and method each one draws, the "#define" lines that
// make it from the one shader source, and which of them the choice uniforms ("modi",
// "renderpass", "rendermode", "lighting", "gradientsFromDensity", "refineCrossings") select. Plain text and
// integers, no GL.
#pragma once

#include <iterator>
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

// One entry per variant, in ShaderVariant's order. The values are those the shader's main()
// tells apart (variantFor says how other values read).
inline constexpr VariantChoice variantChoices[] = {
    {ShaderVariant::Slice, 0, anyChoice, anyChoice, anyChoice, anyChoice, anyChoice},
    {ShaderVariant::EntryExit, 1, 1, anyChoice, anyChoice, anyChoice, anyChoice},
    {ShaderVariant::Postprocessing, 1, 3, anyChoice, anyChoice, anyChoice, anyChoice},
    {ShaderVariant::Compositing, 1, 0, 0, 0, anyChoice, anyChoice},
    {ShaderVariant::CompositingLit, 1, 0, 0, 1, 0, anyChoice},
    {ShaderVariant::XRay, 1, 0, 1, anyChoice, anyChoice, anyChoice},
    {ShaderVariant::Mip, 1, 0, 2, anyChoice, anyChoice, anyChoice},
    {ShaderVariant::FirstHit, 1, 0, 3, anyChoice, 0, 0},
    {ShaderVariant::Reference, 1, 0, 4, anyChoice, anyChoice, anyChoice},
    {ShaderVariant::CompositingLitFromDensity, 1, 0, 0, 1, 1, anyChoice},
    {ShaderVariant::FirstHitFromDensity, 1, 0, 3, anyChoice, 1, 0},
    {ShaderVariant::CompositingLitFromCoarseGradients, 1, 0, 0, 1, 2, anyChoice},
    {ShaderVariant::FirstHitFromCoarseGradients, 1, 0, 3, anyChoice, 2, anyChoice},
    {ShaderVariant::FirstHitSearchingCrossings, 1, 0, 3, anyChoice, 0, 1},
    {ShaderVariant::FirstHitFromDensitySearchingCrossings, 1, 0, 3, anyChoice, 1, 1},
    {ShaderVariant::DragImage, 1, 4, anyChoice, anyChoice, anyChoice, anyChoice},
    {ShaderVariant::StillFrameAverage, 1, 5, anyChoice, anyChoice, anyChoice, anyChoice},
};
inline constexpr int shaderVariantCount = static_cast<int>(std::size(variantChoices));

constexpr bool variantChoicesInOrder()
{
    for (int v = 0; v < shaderVariantCount; ++v)
        if (static_cast<int>(variantChoices[v].variant) != v)
            return false;
    return static_cast<int>(ShaderVariant::StillFrameAverage) == shaderVariantCount - 1;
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
