// The editor on a real context: the uploaded lookup texture and the transfer-function window
// as drawn into the main window's framebuffer.
#include "core/window_state.h"
#include "gl/shader_program.h"
#include "tests/support/gl_context.h"
#include "transfer/color_chooser.h"
#include "transfer/transfer_function_editor.h"
#include "transfer/transfer_window.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Background, a full block of bins 148 .. 152 and a thin ramp elsewhere.
void fillVolume()
{
    // Zeros stand for the background. They far outnumber the other samples, yet the tests expect
    // maxCount 400 and binValues[0] 0, so the histogram must leave them out of its bars and of its
    // maximum.
    currentVolume.samples.assign(20000, 0);
    // The half puts a sample in the middle of its bin, so rounding to 16 bits can't move it to a
    // neighbour: bin 150 gets 150.5 / 320 = 0.4703.
    for (int bin = 148; bin <= 152; ++bin)
        currentVolume.samples.insert(currentVolume.samples.end(), 400, unorm16((bin + 0.5f) / 320.0f));
    // The ramp runs from 1 sample in bin 200 to 100 in bin 299, so it stays below the 400 of the
    // block, which remains the maximum.
    for (int bin = 200; bin < 300; ++bin)
        currentVolume.samples.insert(currentVolume.samples.end(), bin - 199, unorm16((bin + 0.5f) / 320.0f));
    // The sizes have to multiply to the number of samples: 20000 + 5 * 400 + 5050 = 27050 in one
    // row.
    currentVolume.sizeX = static_cast<int>(currentVolume.samples.size());
    currentVolume.sizeY = currentVolume.sizeZ = 1;
}

// The window's drawing takes its editor, chooser, volume and viewport from globals, so the fixture
// sets them anew for a test and clears the two owning pointers after it.
class TransferWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the editor's constructor uploads a texture, which needs a current
        // context, and it already has its histogram and its chooser when it returns, so the volume
        // and the chooser come first.
        ensureGlContext();
        fillVolume();
        // With the viewport at the window's corner, Frame can read from pixel 0, 0 and index
        // without an offset.
        windowState.viewportX = windowState.viewportY = 0;
        windowState.viewportWidth = 1024;
        windowState.viewportHeight = 700;
        currentColorChooser = new ColorChooser(0.5f, 1.2f, 0.7f);
        // The plot starts at (2.5, 0.2) in window units and is 4 wide and 1 high; the positions in
        // the tests below are derived from these numbers.
        currentTransferFunctionEditor = new TransferFunctionEditor(2.5f, 0.2f, 4.0f, 1.0f);
    }
    void TearDown() override
    {
        // The editor keeps a pointer to the chooser, so it goes first. Deleting null does nothing,
        // which lets a test delete both itself as long as it nulls the pointers.
        delete currentTransferFunctionEditor;
        delete currentColorChooser;
        currentTransferFunctionEditor = nullptr;
        currentColorChooser = nullptr;
        glActiveTextureARB(GL_TEXTURE0);
    }

    TransferFunctionEditor& editor() { return *currentTransferFunctionEditor; }

    std::vector<uint8_t> uploadedTable()
    {
        std::vector<uint8_t> texels(lookupTableBytes, 0);
        // This reads whatever is bound to the active unit, so it gives the editor's table only
        // while unit 3 is active with the lookup texture bound.
        glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    // Call this right after the editor has built its table: it checks the bindings the upload
    // leaves behind, and the texture queries further down rely on those same bindings.
    void expectUploadedState()
    {
        // The program starts at -1 because 0 is the expected answer; a query that wrote nothing
        // would otherwise pass.
        GLint active = 0, bound = 0, program = -1;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(active, GL_TEXTURE3);
        EXPECT_EQ(static_cast<GLuint>(bound), editor().lookupTexture);
        EXPECT_EQ(program, 0);
        EXPECT_EQ(uploadedTable(), editor().lookupTable);

        GLint format = 0, width = 0, minFilter = 0, magFilter = 0, wrap = 0;
        GLfloat env = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, &wrap);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        EXPECT_EQ(format, GL_RGBA8);
        EXPECT_EQ(width, lookupTexelCount);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(env, static_cast<GLfloat>(GL_REPLACE));

        GLint sampler = -1;
        const GLint location = glGetUniformLocationARB(shaderProgram->program, "tex_transfer");
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_GE(location, 0);
        glGetUniformivARB(shaderProgram->program, location, &sampler);
        EXPECT_EQ(sampler, 3);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

struct Rgb {
    int r, g, b;
};

class Frame {
public:
    // Construct it after drawing and before any buffer swap, since a swap leaves the back buffer
    // undefined. Row 0 is the bottom row, so y grows upwards as in window units.
    Frame(int width, int height)
        : width(width)
        , height(height)
        , pixels(width * height * 4)
    {
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // The pixel under a position in window units.
    Rgb at(float x, float y) const
    {
        // The scale comes from the last drawTransferFunctionWindow, so draw first. At 1024 by 141
        // pixels, (2.1, 0.7) becomes 2.1 / 10.167 * 1024 = 211 and 0.7 / 1.4 * 141 = 70, both cut
        // to whole pixels. Nothing checks the range: a position outside the frame reads outside
        // the buffer.
        const int px = static_cast<int>(x / windowState.tfWorldWidth * windowState.tfViewportWidth);
        const int py = static_cast<int>(y / windowState.tfWorldHeight * windowState.tfViewportHeight);
        const uint8_t* p = pixels.data() + (py * width + px) * 4;
        return {p[0], p[1], p[2]};
    }
    int darkPixelsIn(float x0, float y0, float x1, float y1) const
    {
        int count = 0;
        // A step of 0.005 units is about half a pixel at 100.7 pixels per unit, so a dark pixel is
        // counted about four times. The result suits a rough threshold or a test for none, not an
        // exact count.
        for (float y = y0; y < y1; y += 0.005f)
            for (float x = x0; x < x1; x += 0.005f) {
                const Rgb c = at(x, y);
                count += c.r < 60 && c.g < 60 && c.b < 60;
            }
        return count;
    }
    void save(const char* path)
    {
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        ilTexImage(width, height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
        // DevIL refuses to replace an existing file unless this is on, and the path is the same in
        // each run.
        ilEnable(IL_FILE_OVERWRITE);
        EXPECT_TRUE(ilSaveImage(path)) << path;
        ilDisable(IL_FILE_OVERWRITE);   // shared DevIL state: leave it as start-up set it
        ilDeleteImages(1, &image);
    }

private:
    int width, height;
    std::vector<uint8_t> pixels;
};

void expectNear(Rgb got, Rgb want, int tolerance, const char* what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

}   // namespace

TEST_F(TransferWindowTest, ConstructionUploadsTheDefaultTableOnUnitThree)
{
    EXPECT_NE(editor().lookupTexture, 0u);
    EXPECT_EQ(editor().transferFunction.pointCount(), 5);
    EXPECT_EQ(editor().colorChooser, currentColorChooser);
    EXPECT_EQ(editor().maxCount, 400);
    EXPECT_EQ(editor().binValues[150], 1.0f);
    EXPECT_EQ(editor().binValues[0], 0.0f);
    expectUploadedState();
    // Texel 2048 lies at plot x 2 in the next test, so this one lies at plot x 1; 102 is an
    // opacity of 0.4 * 255.
    const uint8_t* texel1024 = editor().lookupTable.data() + 1024 * 4;
    EXPECT_EQ(texel1024[3], 102);
}

TEST_F(TransferWindowTest, EveryMouseEventRebuildsUnderTheSameName)
{
    const GLuint name = editor().lookupTexture;
    // Moves away from unit 3 so that the check below shows the mouse handler selecting the unit
    // itself.
    glActiveTextureARB(GL_TEXTURE0);
    editor().handleMouse(GLUT_LEFT_BUTTON, GLUT_UP, 4.5f, 0.7f);   // inserts a white point at plot x 2
    EXPECT_EQ(editor().transferFunction.pointCount(), 6);
    EXPECT_EQ(editor().lookupTexture, name);
    expectUploadedState();
    const uint8_t* texel2048 = editor().lookupTable.data() + 2048 * 4;
    EXPECT_EQ(texel2048[0], 255);
    EXPECT_EQ(texel2048[2], 255);
    // The click at y 0.7 is 0.5 above the plot's bottom at 0.2, and the plot is 1 high: 0.5 * 255
    // = 127.5, cut to 127.
    EXPECT_EQ(texel2048[3], 127);

    // The plot ends at x 2.5 + 4.0 = 6.5.
    editor().handleMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 9.0f, 0.7f);   // outside the plot: no change
    expectUploadedState();
}

TEST_F(TransferWindowTest, WindowMatchesTheLayout)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawTransferFunctionWindow();
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(windowState.tfViewportWidth, 1024);
    EXPECT_EQ(windowState.tfViewportHeight, 141);
    EXPECT_EQ(windowState.tfWorldHeight, 1.4f);
    // The comparison is exact, so reordering the float arithmetic in the window code could fail it
    // by a last bit. The width follows the viewport's aspect, which keeps units square and the
    // wheel round.
    EXPECT_EQ(windowState.tfWorldWidth, 2.0f * (1024.0f / 141.0f) * 0.7f);
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);

    Frame frame(1024, 700);
    frame.save("/tmp/transfer_window.png");
    expectNear(frame.at(9.9f, 0.7f), {204, 204, 204}, 1, "window background");
    // The wheel has its centre at (1.2, 0.7) and radius 0.5; 1.68 is 0.48 out, just inside the
    // rim. At saturation 0.96 red leaves 0.04 * 255 = 10 in the other channels.
    expectNear(frame.at(1.68f, 0.7f), {255, 10, 10}, 12, "wheel rim at 0 degrees");
    expectNear(frame.at(0.72f, 0.7f), {10, 255, 255}, 12, "wheel rim at 180 degrees");
    expectNear(frame.at(1.2f, 0.7f), {255, 255, 255}, 3, "wheel centre: the white midpoint");
    expectNear(frame.at(2.1f, 0.7f), {255, 255, 255}, 0, "preview square");
    // The bar runs from y 0.2 to 1.2, black to white: 0.02 above its bottom the grey is 0.02 * 255
    // = 5.
    expectNear(frame.at(0.325f, 0.22f), {5, 5, 5}, 8, "midpoint bar bottom");
    expectNear(frame.at(0.325f, 1.18f), {250, 250, 250}, 8, "midpoint bar top");
    expectNear(frame.at(3.0f, 1.1f), {102, 102, 102}, 1, "plot background above the curve");
    // A bin is 4 / 320 = 0.0125 wide, and 150.5 hits the middle of bin 150. At y 1.1, 0.9 of the
    // plot's height, a bar has to be nearly full to show.
    expectNear(frame.at(2.5f + 150.5f * 0.0125f, 1.1f), {153, 153, 153}, 1, "fullest histogram bar");
    expectNear(frame.at(6.63f, 0.2f), {0, 0, 0}, 0, "density axis arrow head");
    expectNear(frame.at(2.5f, 1.35f), {0, 0, 0}, 0, "opacity axis arrow head");
    // Yellow (alpha 178) of the preview bar blended over the 0.8 grey background.
    expectNear(frame.at(2.5f + 2.6667f, 0.075f), {240, 240, 62}, 3, "preview bar under the yellow point");
    EXPECT_GT(frame.darkPixelsIn(6.75f, 0.16f, 7.6f, 0.26f), 20) << "density values";
    EXPECT_GT(frame.darkPixelsIn(0.125f, 1.25f, 0.6f, 1.35f), 20) << "Midpoint";
    EXPECT_GT(frame.darkPixelsIn(2.6f, 1.25f, 4.2f, 1.35f), 20) << "log(sum of densities) | opacity";
    EXPECT_EQ(frame.darkPixelsIn(7.8f, 0.3f, 9.8f, 1.3f), 0) << "nothing right of the labels";
}

TEST_F(TransferWindowTest, RenderAreaWithoutWidthKeepsTheGeometryFinite)
{
    // A zero width makes the aspect 0, and dividing by it gives infinity without any GL error, so
    // the values and the projection matrix are checked as well as glGetError.
    windowState.viewportWidth = 0;
    drawTransferFunctionWindow();
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(std::isfinite(windowState.tfWorldWidth));
    EXPECT_TRUE(std::isfinite(windowState.tfWorldHeight));
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (GLfloat value : projection)
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(TransferWindowTest, WithoutChooserAndEditorOnlyTheFrameIsDrawn)
{
    // The same order as in TearDown, which then finds null pointers and deletes nothing twice.
    delete currentTransferFunctionEditor;
    delete currentColorChooser;
    currentTransferFunctionEditor = nullptr;
    currentColorChooser = nullptr;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawTransferFunctionWindow();
    glFinish();
    Frame frame(1024, 700);
    // The same points that show the wheel's rim and the plot's background in the layout test; here
    // the window's own background covers them.
    expectNear(frame.at(1.68f, 0.7f), {204, 204, 204}, 1, "no wheel");
    expectNear(frame.at(3.0f, 1.1f), {204, 204, 204}, 1, "no plot");
    // The layout is still computed without an editor, and Frame::at depends on it.
    EXPECT_EQ(windowState.tfViewportHeight, 141);
}
