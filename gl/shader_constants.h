// Numbers the host and the fragment shader must agree on. The shader file does not spell
// them: every program built from it gets them as "#define" lines after its version line
// (withShaderConstants), the texture units of texture_units.h among them. Plain C++, no GL.
#pragma once

#include <string>
#include <vector>

// Empty-space skipping: voxels per brick and axis, and bricks per coarse cell and axis.
inline constexpr int brickSize = 8;
inline constexpr int coarseFactor = 4;

// Texels of the transfer function's lookup texture. The shader reads the size from the
// texture; the skip and pre-integration tables are computed for this one.
inline constexpr int lookupTexelCount = 4096;

struct ShaderConstant {
    const char* macro;
    int value;
};

// Every constant the host inserts: BRICK_SIZE, COARSE_FACTOR and the UNIT_... of samplerUnits.
std::vector<ShaderConstant> shaderConstants();

// "#define macro value" and a line end.
std::string defineLine(const char* macro, int value);

// source with lines inserted after its first line (the version line, which must stay first)
// and a "#line 2" after them, so that compiler messages keep the file's own line numbers.
std::string insertAfterVersionLine(const std::string& source, const std::string& lines);

// source with a "#define" line for each of shaderConstants().
std::string withShaderConstants(const std::string& source);
