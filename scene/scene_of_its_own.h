// A scene with settings, objects and a volume of its own, drawn beside the viewer's.
#pragma once

#include "core/render_context.h"
#include "core/render_state.h"
#include "scene/scene.h"
#include "scene/scene_volume.h"

// Its settings start as the viewer's do; its objects are made by its first load.
class SceneOfItsOwn {
public:
    SceneOfItsOwn();
    ~SceneOfItsOwn();
    SceneOfItsOwn(const SceneOfItsOwn&) = delete;
    SceneOfItsOwn& operator=(const SceneOfItsOwn&) = delete;

    Scene& scene() { return ops; }

private:
    RenderState ownSettings;
    RenderContext ownObjects;
    SceneVolume ownVolume;
    Scene ops;
};
