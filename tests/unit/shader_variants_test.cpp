/*
 * Checks how a handful of integer uniforms decide which specialised program draws, and how the
 * shader source is prepared for it. updateProgramChoice records a value by its uniform's name in a
 * ProgramChoice, variantFor turns the finished choice into a ShaderVariant, and specialisedSource
 * writes that variant into the source as #define lines behind the version line. The table has to
 * change together with the branches in the shader's main, or the host would pick a program that
 * draws something else.
 */
#include "gl/shader_variants.h"

#include <gtest/gtest.h>

namespace {

// modi 0 decides first, then the pass, then the method. Lighting matters only to compositing, and
// the source of the gradients counts there only when lit; first hit uses that source whether lit
// or not.
TEST(ShaderVariants, TheChoiceUniformsSelectLikeTheShadersMain)
{
    // refineCrossings comes last with a default, so the rows that leave it out mean 0.
    struct Case {
        int modi, renderpass, rendermode, lighting, gradientsFromDensity;
        ShaderVariant expected;
        int refineCrossings = 0;
    } cases[] = {
        {0, 0, 0, 0, 0, ShaderVariant::Slice},
        {0, 1, 2, 1, 1, ShaderVariant::Slice},   // the slice view wins over every pass
        {1, 1, 0, 1, 0, ShaderVariant::EntryExit},
        {1, 3, 2, 0, 1, ShaderVariant::Postprocessing},
        {1, 4, 0, 1, 1, ShaderVariant::DragImage},
        {1, 0, 0, 0, 0, ShaderVariant::Compositing},
        {1, 0, 0, 0, 1, ShaderVariant::Compositing},   // unlit, no gradient is read
        {1, 0, 0, 1, 0, ShaderVariant::CompositingLit},
        {1, 0, 0, 1, 1, ShaderVariant::CompositingLitFromDensity},
        {1, 0, 0, 1, 2, ShaderVariant::CompositingLitFromCoarseGradients},
        {1, 0, 0, 1, 3, ShaderVariant::CompositingLit},   // only 1 and 2 name another source
        {1, 0, 0, 2, 0, ShaderVariant::Compositing},   // only 1 means lit
        {1, 0, 1, 1, 1, ShaderVariant::XRay},
        {1, 0, 2, 0, 1, ShaderVariant::Mip},
        {1, 0, 3, 1, 0, ShaderVariant::FirstHit},
        {1, 0, 3, 0, 1, ShaderVariant::FirstHitFromDensity},
        {1, 0, 3, 1, 2, ShaderVariant::FirstHitFromCoarseGradients},
        {1, 0, 3, 1, 0, ShaderVariant::FirstHitSearchingCrossings, 1},
        {1, 0, 3, 0, 1, ShaderVariant::FirstHitFromDensitySearchingCrossings, 1},
        {1, 0, 3, 1, 2, ShaderVariant::FirstHitFromCoarseGradients, 1},   // the half level: never searched
        {1, 0, 3, 1, 0, ShaderVariant::FirstHit, 2},   // only 1 means searching
        {1, 0, 0, 1, 0, ShaderVariant::CompositingLit, 1},   // only first hit searches
        {1, 0, 4, 0, 0, ShaderVariant::Reference},
        {1, 5, 0, 1, 0, ShaderVariant::StillFrameAverage},   // whatever the method
        {1, 0, -1, 0, 1, ShaderVariant::Reference},
        {1, 2, 2, 0, 0, ShaderVariant::Mip},   // any other pass number is the ray-casting pass
        {7, 0, 1, 0, 0, ShaderVariant::XRay},
    };
    for (const Case& c : cases) {
        // A new choice for each row, so no value carries over from the row before.
        ProgramChoice choice;
        EXPECT_TRUE(updateProgramChoice(choice, "modi", c.modi));
        EXPECT_TRUE(updateProgramChoice(choice, "renderpass", c.renderpass));
        EXPECT_TRUE(updateProgramChoice(choice, "rendermode", c.rendermode));
        EXPECT_TRUE(updateProgramChoice(choice, "lighting", c.lighting));
        EXPECT_TRUE(updateProgramChoice(choice, "gradientsFromDensity", c.gradientsFromDensity));
        EXPECT_TRUE(updateProgramChoice(choice, "refineCrossings", c.refineCrossings));
        EXPECT_EQ(variantFor(choice), c.expected) << c.modi << " " << c.renderpass << " " << c.rendermode
                                                  << " " << c.lighting << " " << c.gradientsFromDensity << " "
                                                  << c.refineCrossings;
    }
    ProgramChoice choice;
    // False tells that the name is not a choice uniform. Names are case-sensitive, and the choice
    // stays in its initial state, which selects the slice.
    EXPECT_FALSE(updateProgramChoice(choice, "stepmode", 1));
    EXPECT_FALSE(updateProgramChoice(choice, "Modi", 1));
    EXPECT_EQ(variantFor(choice), ShaderVariant::Slice);
}

TEST(ShaderVariants, DefinesFollowTheVersionLineAndKeepTheLineNumbers)
{
    // GLSL before 3.30 counts the line after "#line 1" as line 2.
    const std::string source = "#version 130\n#extension GL_X : enable\nvoid main() {}\n";
    EXPECT_EQ(specialisedSource(source, ShaderVariant::CompositingLit),
        "#version 130\n#define PROGRAM_MODI 1\n#define PROGRAM_RENDERPASS 0\n#define PROGRAM_RENDERMODE 0\n"
        "#define PROGRAM_LIGHTING 1\n#define PROGRAM_GRADIENTS_FROM_DENSITY 0\n#line 1\n#extension GL_X : "
        "enable\nvoid main() {}\n");
    EXPECT_EQ(specialisedSource(source, ShaderVariant::Slice),
        "#version 130\n#define PROGRAM_MODI 0\n#line 1\n#extension GL_X : enable\nvoid main() {}\n");
    // Skips the 13 characters of "#version 130" and its newline.
    EXPECT_EQ(specialisedSource(source, ShaderVariant::EntryExit).substr(13),
        "#define PROGRAM_MODI 1\n#define PROGRAM_RENDERPASS 1\n#line 1\n#extension GL_X : enable\nvoid "
        "main() {}\n");
    // A source of one line still gets its defines (after it, where the version must stay).
    EXPECT_EQ(specialisedSource("#version 130", ShaderVariant::Mip),
        "#version 130\n#define PROGRAM_MODI 1\n#define PROGRAM_RENDERPASS 0\n#define PROGRAM_RENDERMODE 2\n");
}

}   // namespace
