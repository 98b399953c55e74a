// The specialised programs: which pass and method each one draws, the "#define" lines that
// make it from the one shader source, and which of them the choice uniforms ("modi",
// "renderpass", "rendermode", "lighting") select. Plain text and integers, no GL.
#pragma once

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
};
constexpr int shaderVariantCount = 9;

// The last values the host gave the choice uniforms; all start at 0, like GL's uniforms.
struct ProgramChoice {
    int modi = 0;
    int renderpass = 0;
    int rendermode = 0;
    int lighting = 0;
};

// Records value when name is one of the choice uniforms; says whether it was.
bool updateProgramChoice(ProgramChoice& choice, const char* name, int value);

// The program that draws what the full shader would draw with these uniform values.
ShaderVariant variantFor(const ProgramChoice& choice);

// source with the variant's "#define" lines inserted after its first line (the version line),
// and a "#line" so that compiler messages keep the file's own line numbers.
std::string specialisedSource(const std::string& source, ShaderVariant variant);
