/*
 * Draws the same scenes with shaderProgram->specialised on and off and requires byte-identical
 * pictures, first for the ray caster's methods and then for the slice view. Each comparison also
 * checks the picture against an all-zero one, since two blank pictures would match as well. The
 * last test draws nothing: it reads uniform values and the bound program back from GL.
 */
#include "tests/gl/render_fixture.h"

#include "render/slice_view.h"

using namespace render_test;

namespace {

class RenderPrograms : public RenderFixture {
protected:
    void TearDown() override
    {
        // The slice test's inner loop ends with the flag false, so it is put back here, before the
        // fixture's own teardown.
        shaderProgram->specialised = true;
        RenderFixture::TearDown();
    }

    // The scene drawn by the specialised programs and by the program of all paths.
    void expectSameAsFullProgram(const PictureSetting& scene)
    {
        SCOPED_TRACE(scene.name);
        shaderProgram->specialised = true;
        Image specialised = renderScene(scene);
        shaderProgram->specialised = false;
        Image full = renderScene(scene);
        shaderProgram->specialised = true;
        EXPECT_EQ(largestDifference(specialised.rgba, full.rgba), 0);
        EXPECT_NE(largestDifference(specialised.rgba, std::vector<uint8_t>(full.rgba.size(), 0)), 0);
    }
};

}   // namespace

TEST_F(RenderPrograms, EveryMethodDrawsTheSamePixelsAsTheProgramOfAllPaths)
{
    showDemoHead();
    for (const PictureSetting& scene : everyMethod())
        expectSameAsFullProgram(scene);

    // A clipped, anisotropic ball: rays start inside the material at the cut.
    uploadVolume(48, 40, 24, solidBall(0.35f, 0.7f, 48));
    renderState.clipXMinus = 0.3f;
    // The ray caster keeps its entry and exit images between frames, so a new clip needs this flag
    // to show.
    rayCaster->entryExitDirty = true;
    for (const PictureSetting& scene : everyMethod())
        expectSameAsFullProgram(scene);
}

TEST_F(RenderPrograms, TheSliceViewDrawsTheSamePixelsAsTheProgramOfAllPaths)
{
    uploadDemoHead(64, 64, 48);
    setTransferFunction(demoTransfer);
    setUniformInt("modi", 0);
    renderState.sliceDirection = 2;
    renderState.slicePosition = 0.5f;
    glViewport(0, 0, viewSize, viewSize);
    for (int applytransfer : {0, 1}) {
        setUniformInt("applytransfer", applytransfer);
        Image images[2];
        for (bool specialised : {true, false}) {
            shaderProgram->specialised = specialised;
            // The bool is the index: images[1] is the specialised picture, images[0] the other.
            images[specialised] = drawSliceFrame();
        }
        EXPECT_EQ(largestDifference(images[0].rgba, images[1].rgba), 0) << applytransfer;
        EXPECT_GT(largestDifference(images[1].rgba, std::vector<uint8_t>(images[1].rgba.size(), 0)), 100);
    }
}

// A uniform set while one program is current reaches the programs that draw later.
TEST_F(RenderPrograms, AUniformSetOnceHoldsForEveryProgram)
{
    shaderProgram->bind();
    shaderProgram->setUniformInt("rendermode", 2);
    shaderProgram->setUniformFloat("isoValue", 0.375f);
    // The change from 2 to 3 comes after isoValue is set, so FirstHit becomes current only
    // afterwards and must still hold the value.
    shaderProgram->setUniformInt("rendermode", 3);
    EXPECT_EQ(shaderProgram->current(), shaderProgram->variantPrograms[int(ShaderVariant::FirstHit)]);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLhandleARB(current), shaderProgram->current());
    shaderProgram->unbind();
    for (GLhandleARB program : {shaderProgram->program, shaderProgram->current()}) {
        float value = 0;
        glGetUniformfvARB(program, glGetUniformLocationARB(program, "isoValue"), &value);
        // 0.375 is 3/8, exact in binary, so the comparison needs no tolerance.
        EXPECT_EQ(value, 0.375f);
    }
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}
