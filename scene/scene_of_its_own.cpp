/*
 * Ties a scene's operations to settings, objects and a volume it owns, deleting the objects with
 * itself.
 */
#include "scene/scene_of_its_own.h"

#include "render/camera.h"
#include "render/light.h"
#include "render/ray_caster.h"

SceneOfItsOwn::SceneOfItsOwn()
    : ops(ownSettings, ownObjects, &ownVolume)
{
}

SceneOfItsOwn::~SceneOfItsOwn()
{
    delete ownObjects.rayCaster;
    delete ownObjects.camera;
    delete ownObjects.light;
}
