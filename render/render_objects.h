// The per-load renderer objects and the sequence that rebuilds them after every successful
// volume load: colour chooser, transfer-function editor, light, ray caster, camera.
#pragma once

class Light;
class RayCaster;
class Camera;

extern Light* currentLight;
extern RayCaster* currentRayCaster;
extern Camera* currentCamera;

void createRenderObjects();
