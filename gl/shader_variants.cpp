/*
 * Maps uniform values to a specialised program in two steps: the raw values are first folded into
 * the few the shader tells apart, then compared with the rows of variantChoices. The same rows
 * supply the defines for each program's source, so selection and compiled code rest on one table.
 * Any change to how the shader reads a choice uniform has to be followed in the folding functions
 * here.
 */
#include "gl/shader_variants.h"

#include "core/modes.h"
#include "gl/shader_constants.h"
#include "gl/uniform_names.h"

#include <cstring>

namespace {

// The values as the shader's main() reads them: slice view or not, then the pass (a number it
// does not name is the rays' pass), then the method (any number past first hit is the reference
// sum), lit only for 1, the gradients' source 1 or 2 (anything else: 0), searching crossings
// only for 1.
int passAsTheShaderReadsIt(int pass)
{
    for (RenderPass named : {RenderPass::entryExit, RenderPass::edges, RenderPass::dragScaleUp,
             RenderPass::stillAverage})
        if (pass == modeValue(named))
            return pass;
    return modeValue(RenderPass::rays);
}

// The range test relies on the methods from compositing to firstHit having consecutive numbers.
// Values below the range become the reference sum too.
int methodAsTheShaderReadsIt(int method)
{
    const bool named =
        method >= modeValue(RenderMode::compositing) && method <= modeValue(RenderMode::firstHit);
    return named ? method : modeValue(RenderMode::referenceSum);
}

// Folding comes before matching because the table holds only the folded values: lighting 7 matches
// no row that asks for 0 or 1, but reads as 0 here.
ProgramChoice asTheShaderTellsApart(const ProgramChoice& choice)
{
    ProgramChoice read;
    read.modi = choice.modi == modeValue(Modi::slicing) ? modeValue(Modi::slicing) : modeValue(Modi::volume);
    read.renderpass = passAsTheShaderReadsIt(choice.renderpass);
    read.rendermode = methodAsTheShaderReadsIt(choice.rendermode);
    read.lighting = choice.lighting == 1 ? 1 : 0;
    const int gradients = choice.gradientsFromDensity;
    read.gradientsFromDensity = gradients == 1 || gradients == 2 ? gradients : 0;
    read.refineCrossings = choice.refineCrossings == 1 ? 1 : 0;
    return read;
}

// anyChoice is a wildcard only on the table's side; a host value of -1 has no such meaning.
bool matches(int variantValue, int value) { return variantValue == anyChoice || variantValue == value; }

bool matches(const VariantChoice& variant, const ProgramChoice& choice)
{
    return matches(variant.modi, choice.modi) && matches(variant.renderpass, choice.renderpass) &&
        matches(variant.rendermode, choice.rendermode) && matches(variant.lighting, choice.lighting) &&
        matches(variant.gradientsFromDensity, choice.gradientsFromDensity) &&
        matches(variant.refineCrossings, choice.refineCrossings);
}

void appendDefine(std::string& out, const char* name, int value)
{
    if (value != anyChoice)
        out += defineLine(name, value);
}

}   // namespace

// Stores the value raw, leaving the folding to variantFor. For any other name choice stays
// untouched and the result is false.
bool updateProgramChoice(ProgramChoice& choice, const char* name, int value)
{
    int* field = nullptr;
    if (std::strcmp(name, uniform::modi) == 0)
        field = &choice.modi;
    else if (std::strcmp(name, uniform::renderpass) == 0)
        field = &choice.renderpass;
    else if (std::strcmp(name, uniform::rendermode) == 0)
        field = &choice.rendermode;
    else if (std::strcmp(name, uniform::lighting) == 0)
        field = &choice.lighting;
    else if (std::strcmp(name, uniform::gradientsFromDensity) == 0)
        field = &choice.gradientsFromDensity;
    else if (std::strcmp(name, uniform::refineCrossings) == 0)
        field = &choice.refineCrossings;
    if (field != nullptr)
        *field = value;
    return field != nullptr;
}

// variantChoices covers every choice as the shader tells them apart, each exactly once.
ShaderVariant variantFor(const ProgramChoice& choice)
{
    // First hit in the rays' pass with gradientsFromDensity 2 and refineCrossings 1 gives
    // FirstHitFromCoarseGradients, whose row leaves refineCrossings open.
    const ProgramChoice read = asTheShaderTellsApart(choice);
    for (const VariantChoice& variant : variantChoices)
        if (matches(variant, read))
            return variant.variant;
    // Reached only if the table had a gap; a new value in the folding functions therefore needs
    // its own row, or it silently draws as Reference.
    return ShaderVariant::Reference;
}

std::string specialisedSource(const std::string& source, ShaderVariant variant)
{
    // Indexing by the enum's number works because the header's static_assert holds the table in
    // ShaderVariant's order.
    const VariantChoice& c = variantChoices[static_cast<int>(variant)];
    std::string defines;
    appendDefine(defines, "PROGRAM_MODI", c.modi);
    appendDefine(defines, "PROGRAM_RENDERPASS", c.renderpass);
    appendDefine(defines, "PROGRAM_RENDERMODE", c.rendermode);
    appendDefine(defines, "PROGRAM_LIGHTING", c.lighting);
    appendDefine(defines, "PROGRAM_GRADIENTS_FROM_DENSITY", c.gradientsFromDensity);
    appendDefine(defines, "PROGRAM_REFINE_CROSSINGS", c.refineCrossings);
    // The defines go after the version line because GLSL lets only blanks and comments precede
    // "#version". Slice gets PROGRAM_MODI alone, CompositingLit all but PROGRAM_REFINE_CROSSINGS.
    return insertAfterVersionLine(source, defines);
}
