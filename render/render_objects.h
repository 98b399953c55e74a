// The per-load renderer objects and the sequence that rebuilds them after every successful
// volume load: colour chooser, transfer-function editor, light, ray caster, camera. The
// current ones are reached through renderContext (core/render_context.h).
#pragma once

#include "render/render_geometry.h"

struct RenderContext;
struct RenderState;
struct Volume;

// The counts and spacing of a volume, as the ray caster shapes its box by them.
VolumeGrid volumeGridOf(const Volume& volume);

// Replaces the objects of the last load with new ones for a volume of this grid: the viewer's
// (renderContext, on renderState), or those of a scene with its own settings and objects.
void createRenderObjects(const VolumeGrid& grid);
void createRenderObjectsFor(const VolumeGrid& grid, RenderState& settings, RenderContext& context);
