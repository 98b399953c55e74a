#include "gl/shader_variants.h"

#include "gl/shader_constants.h"
#include "gl/uniform_names.h"

#include <cstring>

namespace {

// The choice each variant stands for; -1 where the variant does not depend on it.
struct VariantChoice {
    int modi, renderpass, rendermode, lighting;
};

VariantChoice choiceOf(ShaderVariant variant)
{
    switch (variant) {
    case ShaderVariant::Slice:
        return {0, -1, -1, -1};
    case ShaderVariant::EntryExit:
        return {1, 1, -1, -1};
    case ShaderVariant::Postprocessing:
        return {1, 3, -1, -1};
    case ShaderVariant::Compositing:
        return {1, 0, 0, 0};
    case ShaderVariant::CompositingLit:
        return {1, 0, 0, 1};
    case ShaderVariant::XRay:
        return {1, 0, 1, -1};
    case ShaderVariant::Mip:
        return {1, 0, 2, -1};
    case ShaderVariant::FirstHit:
        return {1, 0, 3, -1};
    case ShaderVariant::Reference:
        return {1, 0, 4, -1};
    }
    return {-1, -1, -1, -1};
}

void appendDefine(std::string& out, const char* name, int value)
{
    if (value >= 0)
        out += defineLine(name, value);
}

}   // namespace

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
    if (field != nullptr)
        *field = value;
    return field != nullptr;
}

// The same order of tests as the shader's main(): slice view first, then the pass, then the
// method (any method number past first hit is the reference sum), lighting only for compositing.
ShaderVariant variantFor(const ProgramChoice& choice)
{
    if (choice.modi == 0)
        return ShaderVariant::Slice;
    if (choice.renderpass == 1)
        return ShaderVariant::EntryExit;
    if (choice.renderpass == 3)
        return ShaderVariant::Postprocessing;
    switch (choice.rendermode) {
    case 0:
        return choice.lighting == 1 ? ShaderVariant::CompositingLit : ShaderVariant::Compositing;
    case 1:
        return ShaderVariant::XRay;
    case 2:
        return ShaderVariant::Mip;
    case 3:
        return ShaderVariant::FirstHit;
    default:
        return ShaderVariant::Reference;
    }
}

std::string specialisedSource(const std::string& source, ShaderVariant variant)
{
    const VariantChoice c = choiceOf(variant);
    std::string defines;
    appendDefine(defines, "PROGRAM_MODI", c.modi);
    appendDefine(defines, "PROGRAM_RENDERPASS", c.renderpass);
    appendDefine(defines, "PROGRAM_RENDERMODE", c.rendermode);
    appendDefine(defines, "PROGRAM_LIGHTING", c.lighting);
    return insertAfterVersionLine(source, defines);
}
