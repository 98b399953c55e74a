#include "render/camera.h"

#include "core/render_context.h"
#include "core/render_state.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"
#include "render/light.h"
#include "render/ray_caster.h"

#include <GL/glew.h>

Camera::Camera(float* rotation, float* zoom, float* translation)
    : rotation(rotation)
    , zoom(zoom)
    , translation(translation)
{
}

CameraLookAt cameraLookAt(float zoom, const float* translation)
{
    const double eye = static_cast<double>(zoom) * 20.0;
    // Without the panel's live values (never the case in the program) the view is unturned.
    const double lookX = translation != nullptr ? -translation[0] : 0.0;
    const double lookY = translation != nullptr ? -translation[1] : 0.0;
    return {{eye, eye, eye}, {lookX, lookY, 0.0}, {0.0, 1.0, 0.0}};
}

void Camera::applyView() const
{
    const CameraLookAt v = cameraLookAt(*zoom, translation);
    gluLookAt(v.eye[0], v.eye[1], v.eye[2], v.center[0], v.center[1], v.center[2], v.up[0], v.up[1], v.up[2]);
    if (rotation != nullptr)
        glMultMatrixf(rotation);
}

namespace {

const double axisLength = 1.8;


void drawAxisLine(float x, float y, float z)
{
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(x, y, z);
    glEnd();
}

}   // namespace

void drawAxes(void (*cone)())
{
    const float length = static_cast<float>(axisLength);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    glColor4f(1, 0, 0, 1);
    drawAxisLine(length, 0, 0);
    glPushMatrix();
    glTranslatef(length, 0, 0);
    glRotatef(90, 0, 1, 0);
    if (cone)
        cone();
    glPopMatrix();

    glColor4f(0, 1, 0, 1);
    drawAxisLine(0, length, 0);
    glPushMatrix();
    glTranslatef(0, length, 0);
    glRotatef(-90, 1, 0, 0);
    if (cone)
        cone();
    glPopMatrix();

    glColor4f(0, 0, 1, 1);
    drawAxisLine(0, 0, length);
    glPushMatrix();
    glTranslatef(0, 0, length);
    if (cone)
        cone();
    glPopMatrix();

    glPopMatrix();
}

namespace {

const float unturned[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const float* turnOf(const Camera* camera)
{
    return camera != nullptr && camera->rotation != nullptr ? camera->rotation : unturned;
}

// The shader lights the scene from where the light would be in the unturned scene, turned
// with the camera ("viewTurn" in volvis.frag): seen from the eye, the light keeps its place.
void sendViewTurn(const Camera* camera, ShaderProgram& program)
{
    program.bind();
    program.setUniformMatrix3(uniform::viewTurn, turnOf(camera));
    program.unbind();
}

// Undoes the camera's turn (a rotation: its inverse is its transpose), so that what is drawn
// next keeps its place seen from the eye, as the light does.
void undoCameraTurn(const Camera* camera)
{
    const float* r = turnOf(camera);
    const float undone[16] = {r[0], r[4], r[8], 0, r[1], r[5], r[9], 0, r[2], r[6], r[10], 0, 0, 0, 0, 1};
    glMultMatrixf(undone);
}

}   // namespace

void drawLightDirection(const RayCaster& rayCaster, const Camera* camera)
{
    glPushMatrix();
    undoCameraTurn(camera);
    if (rayCaster.light != nullptr)
        glMultMatrixf(rayCaster.light->getOrientation());
    glColor4f(1, 1, 0, 1);
    const float d = 0.707107f;
    drawAxisLine(d, d, d);
    glPopMatrix();
}

namespace {

// The scene's frame: the camera's view of the turned scene, as one frame draws in it.
template <class Draw> void inSceneFrame(const RenderContext& scene, Draw draw)
{
    if (scene.camera == nullptr || scene.rayCaster == nullptr)
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    scene.camera->applyView();
    draw(*scene.rayCaster);
    glPopMatrix();
}

}   // namespace

void drawScene(const RenderContext& scene, const RenderArea& area)
{
    inSceneFrame(scene, [&](RayCaster& rayCaster) {
        if (rayCaster.settings.showAxis != 0) {
            drawAxes(scene.axisCone);
            drawLightDirection(rayCaster, scene.camera);
        }
        sendViewTurn(scene.camera, *rayCaster.shaderProgram);
        rayCaster.render(area);
    });
}

void renderSceneEntryExit(const RenderContext& scene, const RenderArea& area)
{
    inSceneFrame(scene, [&](RayCaster& rayCaster) {
        rayCaster.renderEntryExit(area);
        rayCaster.entryExitDirty = false;
    });
}
