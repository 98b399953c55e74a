/*
 * Turns a program layout and the host's fixed numbers into "#define" lines and places them in a
 * shader's text. withShaderConstants collects the list, writes one line per entry and inserts them
 * as a single block, so the source is split only once.
 */
#include "gl/shader_constants.h"

#include "core/modes.h"
#include "gl/shader_stages.h"
#include "gl/texture_units.h"

std::vector<ShaderConstant> shaderConstants(const ProgramLayout& program)
{
    const SlabLayout& layout = program.slabs;
    std::vector<ShaderConstant> constants = {{"BRICK_SIZE", brickSize}, {"COARSE_FACTOR", coarseFactor},
        {"COARSE_GRADIENT_LEVEL", coarseGradientLevel},
        {"SLAB_TEXTURES", layout.count}, {"SLAB_AXIS", layout.axis}, {"SLAB_VOXELS", layout.voxels},
        {"SLAB_OVERLAP", slabOverlap}, {"VOLUME_VOXELS_ALONG_SLAB_AXIS", layout.volumeVoxels}, {"OVERLAY", program.overlay ? 1 : 0}};
    for (const SamplerUnit& s : samplerUnits)
        constants.push_back({s.macro, s.unit});
    for (const ModeConstant& m : modeConstants)
        constants.push_back({m.macro, m.value});
    // When every slab is held the macro stays undefined; it is not set to -1.
    if (layout.ownSlab >= 0)
        constants.push_back({"OWN_SLAB", layout.ownSlab});
    return constants;
}

std::string defineLine(const char* macro, int value)
{
    return std::string("#define ") + macro + " " + std::to_string(value) + "\n";
}

std::string insertAfterVersionLine(const std::string& source, const std::string& lines)
{
    const size_t lineEnd = source.find('\n');
    // A source of one line has no rest to renumber; the added line end keeps the first define off
    // the version line.
    if (lineEnd == std::string::npos)
        return source + "\n" + lines;
    return source.substr(0, lineEnd + 1) + lines + lineDirective(source, 2) + source.substr(lineEnd + 1);
}

std::string withShaderConstants(const std::string& source, const ProgramLayout& layout)
{
    std::string defines;
    for (const ShaderConstant& c : shaderConstants(layout))
        defines += defineLine(c.macro, c.value);
    return insertAfterVersionLine(source, defines);
}
