/*
 * Draws a scene a second time with settings, camera and ray caster of its own. The copied context
 * still points to the scene's light, which is why only camera and ray caster are replaced here and
 * deleted at the end.
 */
#include "scene/view.h"

#include "gl/shader_program.h"
#include "render/camera.h"
#include "render/ray_caster.h"

#include <GL/glew.h>

View::View(const Scene& scene, const RenderArea& area, InteractiveFrames* dragFrames)
    : area(area)
    , ownSettings(scene.settings)
    , ownObjects(scene.objects)
    , ops(ownSettings, ownObjects, scene.volume)
{
    ownSettings.cameraZoom = *scene.objects.camera->zoom;
    ownObjects.camera =
        new Camera(ownSettings.cameraRotation.data(), &ownSettings.cameraZoom, ownSettings.cameraTranslation.data());
    ownObjects.rayCaster =
        new RayCaster(scene.objects.light, shaderProgram, ownSettings, still, dragFrames ? *dragFrames : interactive);
    ownObjects.rayCaster->grid = scene.objects.rayCaster->grid;
}

View::~View()
{
    delete ownObjects.rayCaster;
    delete ownObjects.camera;
}

void View::draw()
{
    glViewport(area.x, area.y, area.width, area.height);
    ops.prepareDrawing();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ops.drawView(area, float(area.width) / float(area.height), part);
    // glPopMatrix acts on the current matrix mode, so modelview is selected again in case drawing
    // left another one.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void View::restartStillFrames()
{
    still.restart();
    ownObjects.rayCaster->entryExitDirty = true;
}

void View::follow(const RenderState& settings, Modi modi)
{
    ownSettings = settings;   // the camera and the ray caster read it in place
    // Set after the copy, which would otherwise overwrite it.
    ownSettings.modi = modi;
}
