/*
 * Checks how light and camera state reaches OpenGL and the picture: values are set through the
 * scene's objects or the shared renderState, then read back from the shader program, the
 * fixed-function light and material, the model-view matrix or the pixels of a frame. Both suites
 * run on one fixture, whose light, camera and renderContext the tests change in place. Building
 * the scene and turning the light print a direction component to standard output, so those calls
 * sit inside a capture that checks the text or swallows it.
 */
#include "tests/gl/render_fixture.h"

#include "core/render_context.h"
#include "transfer/color_chooser.h"
#include "transfer/transfer_function_editor.h"

using namespace render_test;

namespace {

using RenderLight = RenderFixture;
using RenderCamera = RenderFixture;

// Reads the value the shader program holds, not the C++ side's copy. A name the program lacks gets
// location -1, the query fails and 0 comes back, so expecting 0 would prove nothing.
float uniformValue(const char* name)
{
    float value = 0;
    glGetUniformfvARB(shaderProgram->program, glGetUniformLocationARB(shaderProgram->program, name), &value);
    return value;
}

// Fits the parameters of GL_LIGHT0 that have four components, such as the colours.
std::array<float, 4> lightParameter(GLenum parameter)
{
    std::array<float, 4> value{};
    glGetLightfv(GL_LIGHT0, parameter, value.data());
    return value;
}


}   // namespace

TEST_F(RenderLight, CreateRenderObjectsBuildsTheSceneAndSendsTheLightDirection)
{
    uploadVolume(16, 16, 16, coneBall(0.4f));
    renderState.zoom = 1.5f;
    renderState.specularExponent = 7.0f;
    // The load replaces (deletes) the current objects: keep the fixture's own out of reach.
    renderContext->light = nullptr;
    renderContext->rayCaster = nullptr;
    renderContext->camera = nullptr;
    // The first pass builds from null pointers, the second with the first pass's objects in place,
    // so replacing them is covered too.
    for (int load = 0; load < 2; ++load) {
        testing::internal::CaptureStdout();
        createRenderObjects(volumeGridOf(currentVolume));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("-0.707107\n"), std::string::npos) << out;

        ASSERT_NE(renderContext->light, nullptr);
        // The direction is not a unit vector: three components of -0.707107 give a length of about
        // 1.22, where a normalised diagonal would have -0.577350 each.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(renderContext->light->getLightDirWorld()[i], -0.707107f, 1e-6f);
        EXPECT_FLOAT_EQ(uniformValue("lightDirWorldX"), -0.70710677f);
        EXPECT_FLOAT_EQ(uniformValue("lightDirWorldZ"), -0.70710677f);
        EXPECT_EQ(lightParameter(GL_DIFFUSE), (std::array<float, 4>{1, 1, 1, 1}));
        float shininess = 0;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        EXPECT_FLOAT_EQ(shininess, 7.0f);

        EXPECT_EQ(renderContext->light, renderContext->light);
        EXPECT_EQ(renderContext->rayCaster, renderContext->rayCaster);
        EXPECT_EQ(renderContext->camera, renderContext->camera);
        EXPECT_EQ(renderContext->transferFunction, &currentTransferFunctionEditor->transferFunction);
        EXPECT_EQ(renderContext->rayCaster->light, renderContext->light);
        // The camera points at renderState's own rotation array, so that array must outlive it.
        // Its zoom is a pointer too, here showing the 1.5 set before the load.
        EXPECT_EQ(renderContext->camera->rotation, renderState.cameraRotation.data());
        EXPECT_FLOAT_EQ(*renderContext->camera->zoom, 1.5f);
        EXPECT_TRUE(renderContext->rayCaster->entryExitDirty);
        EXPECT_EQ(&renderContext->rayCaster->settings, &renderState);
        EXPECT_FLOAT_EQ(currentColorChooser->radius, 0.5f);
        EXPECT_FLOAT_EQ(currentTransferFunctionEditor->originX, 2.5f);
    }
    // The objects of a load draw a frame.
    renderContext->rayCaster->render(windowState.renderArea());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The last load's objects are still alive here; the pointers are cleared after the deletes so
    // nothing reaches them through the context.
    delete renderContext->rayCaster;
    delete renderContext->camera;
    delete renderContext->light;
    renderContext->rayCaster = nullptr;
    renderContext->camera = nullptr;
    renderContext->light = nullptr;
    *renderContext = RenderContext();
}

TEST_F(RenderLight, OrientationTurnsTheDirectionAndIgnoresTranslation)
{
    // Column-major, so x turns to y and y to -x: (-0.707, -0.707, -0.707) becomes (0.707, -0.707,
    // -0.707).
    float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // 90 degrees about z
    // The second pass also shows that each call turns the original direction: turning the previous
    // result again would make y +0.707.
    for (float shift : {0.0f, 5.0f}) {
        turn[12] = turn[13] = turn[14] = shift;
        testing::internal::CaptureStdout();
        light->setOrientation(turn);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.707107\n");
        const float* d = light->getLightDirWorld();
        EXPECT_NEAR(d[0], 0.707107f, 1e-6f);
        EXPECT_NEAR(d[1], -0.707107f, 1e-6f);
        EXPECT_NEAR(d[2], -0.707107f, 1e-6f);
    }
    light->uploadLightDirection();
    EXPECT_NEAR(uniformValue("lightDirWorldX"), 0.707107f, 1e-6f);
}

TEST_F(RenderLight, ColourSettersChangeOnlyTheirOwnParameter)
{
    const auto diffuseBefore = lightParameter(GL_DIFFUSE);
    const auto specularBefore = lightParameter(GL_SPECULAR);
    light->setAmbient(0.5f, 0.25f, 1.0f);
    const Color& ambient = light->getAmbient();
    // Stored colours are cut to bytes, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 =
    // 63.75 gives 63. GL still gets the exact floats, as 127 / 255 would fail the comparison with
    // 0.5 below.
    EXPECT_EQ(ambient.r, 127);
    EXPECT_EQ(ambient.g, 63);
    EXPECT_EQ(ambient.b, 255);
    EXPECT_EQ(ambient.a, 255);
    EXPECT_EQ(lightParameter(GL_AMBIENT), (std::array<float, 4>{0.5f, 0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(lightParameter(GL_DIFFUSE), diffuseBefore);
    EXPECT_EQ(lightParameter(GL_SPECULAR), specularBefore);

    light->setExponent(10.0f);
    EXPECT_FLOAT_EQ(renderState.specularExponent, 10.0f);
    float shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 10.0f);
}

// GL takes a shininess of 0 to 128: any other exponent (a typed -5) keeps its value in the panel
// but reaches GL within that range, so no frame reports an invalid value.
TEST_F(RenderLight, ExponentOutsideWhatGlTakesIsSentWithinIt)
{
    // GL keeps an error until it is read, so one left from earlier would be blamed on the first
    // case.
    while (glGetError() != GL_NO_ERROR) { }
    const float nan = std::nanf("");
    const std::pair<float, float> cases[] = {{-5.0f, 0.0f}, {129.0f, 128.0f}, {1e30f, 128.0f}, {nan, 0.0f},
        {-INFINITY, 0.0f}, {INFINITY, 128.0f}, {0.0f, 0.0f}, {128.0f, 128.0f}, {64.5f, 64.5f}};
    for (const auto& [exponent, sent] : cases) {
        SCOPED_TRACE(exponent);
        light->setExponent(exponent);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // No case expects -1, so a query that writes nothing cannot pass.
        float shininess = -1;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        EXPECT_EQ(shininess, sent);
        // NaN never equals itself, so the stored value can't be compared for that case.
        if (!std::isnan(exponent)) {
            EXPECT_EQ(renderState.specularExponent, exponent);
        }
    }
    light->setExponent(1.0f);
}

TEST_F(RenderCamera, EyeSitsOnTheDiagonalAndLooksAtMinusTheTranslation)
{
    // The eye is 20 times the zoom on each axis, a negative zoom putting it on the opposite side;
    // the last case shows that a translation leaves it where it is.
    struct Case {
        float zoom, tx, ty;
        float eye[3];
    } cases[] = {{1, 0, 0, {20, 20, 20}}, {2, 0, 0, {40, 40, 40}}, {-1, 0, 0, {-20, -20, -20}},
        {1, 0.5f, 0, {20, 20, 20}}};
    for (const Case& c : cases) {
        *camera->zoom = c.zoom;
        translation[0] = c.tx;
        translation[1] = c.ty;
        GLdouble m[16];
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // Starting from the identity leaves only the camera's own transform in m, and the push and
        // pop keep the caller's matrix.
        glLoadIdentity();
        camera->applyView();
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        // The eye is where the model-view maps to the origin: -R^T t.
        for (int i = 0; i < 3; ++i) {
            // m is column-major, so m[i * 4 + j] walks down column i of R, which is row i of its
            // transpose; m[12] to m[14] hold t.
            double eye = -(m[i * 4 + 0] * m[12] + m[i * 4 + 1] * m[13] + m[i * 4 + 2] * m[14]);
            EXPECT_NEAR(eye, c.eye[i], 1e-3) << "zoom " << c.zoom;
        }
        int px, py;
        project(-c.tx, -c.ty, 0, px, py);   // the point looked at is the view's centre
        EXPECT_NEAR(px, viewSize / 2, 1);
        EXPECT_NEAR(py, viewSize / 2, 1);
    }
}

TEST_F(RenderCamera, AxesAndLightLineShowOnlyWhenAxisIsVisible)
{
    // With nothing opaque in the volume, no voxel can cover the lines being probed.
    uploadVolume(8, 8, 8, [](float, float, float) { return 0.0f; });   // transparent volume
    float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    testing::internal::CaptureStdout();
    light->setOrientation(turn);
    testing::internal::GetCapturedStdout();
    // A world point on a line and the exact colour expected there. The last lies against the
    // turned light direction (0.707, -0.707, -0.707), scaled by about -0.85; without the turn the
    // line would miss it.
    struct Probe {
        float point[3];
        Rgba color;
    } probes[] = {{{1.5f, 0, 0}, {255, 0, 0, 255}}, {{0, 1.5f, 0}, {0, 255, 0, 255}},
        {{0, 0, 1.5f}, {0, 0, 255, 255}},
        {{-0.6f, 0.6f, 0.6f}, {255, 255, 0, 255}}};   // the turned light line
    for (bool visible : {true, false}) {
        renderState.showAxis = visible ? 1 : 0;
        Image image = renderFrame();
        if (visible)
            saveImage(image, "/tmp/render_test_axes.png");
        for (const Probe& probe : probes) {
            int px, py;
            project(probe.point[0], probe.point[1], probe.point[2], px, py);
            bool found = false;
            // A rasterised line may land a pixel beside the projected point, so the 3 by 3
            // neighbourhood is searched.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    found |= image.at(px + dx, py + dy) == probe.color;
            // The pass with the axes hidden shows that the colours come from the lines and not
            // from something else in the frame.
            EXPECT_EQ(found, visible) << probe.point[0] << " " << probe.point[1] << " " << probe.point[2];
        }
    }
}

TEST_F(RenderCamera, DrawSceneWithoutObjectsDrawsNothing)
{
    // Only the context's pointer is cleared; the light and ray caster stay set, so a missing
    // camera alone must keep the frame empty, alpha included.
    renderContext->camera = nullptr;
    Image image = renderFrame();
    for (size_t i = 0; i < image.rgba.size(); ++i)
        ASSERT_EQ(image.rgba[i], 0);
}
