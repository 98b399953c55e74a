#version 130
#extension GL_ARB_texture_rectangle : enable
#extension GL_ARB_shading_language_420pack : require
// Shading of both views. The modes are the host's names (core/modes.h), inserted as "#define"s:
//   modi MODI_SLICING:        one slice: grey density, or the transfer function's colour and
//                             opacity (MODI_VOLUME: the ray-casting view's passes below).
//   PASS_ENTRY_EXIT:          entry/exit images: the box surface's texture-space position, alpha 1.
//   PASS_RAYS:                one ray per front-face fragment, from the box surface to the exit
//                             image, by "rendermode": MODE_COMPOSITING, MODE_XRAY, MODE_MIP,
//                             MODE_FIRST_HIT (MODE_REFERENCE_SUM is a plain sum of the same
//                             samples, the benchmark's reference); "stepmode" STEP_FIXED steps
//                             by "dz", STEP_ADAPTIVE by the volume's resolution.
//   PASS_EDGES:               unsharp-mask edge enhancement of the rays' image.
//   PASS_DRAG_SCALE_UP:       a drag frame's smaller picture of the rays, scaled up over the view.
//   PASS_STILL_AVERAGE:       the still frames' average (volvis/passes.glsl), where the rays' pass
//                             or the edges' would draw.
// Version 1.30 for textureSize: the adaptive step and the box proportions follow the
// intensity texture's own resolution, so the host passes nothing beyond the usual uniforms.
// The numbers this file shares with the host (texture units UNIT_..., BRICK_SIZE,
// COARSE_FACTOR, the slab layout SLAB_..., the modes) are not written here: the host inserts
// them as "#define" lines after the version line, from its own tables (gl/texture_units.h,
// gl/shader_constants.h, core/modes.h).
//
// The stages: this file names them in order, an include line each (`#include "volvis/stage.glsl"`,
// relative to its folder). The host puts each file's text in place of its line, with "#line"
// directives, so that a compiler message names the stage file and its own line
// (gl/shader_stages.h). Stages include nothing themselves; each opens with what it owns:
//  volvis/interface.glsl     Interface: samplers and uniforms; Constants; The ray
//  volvis/sampling.glsl      Sampling
//  volvis/skipping.glsl      Empty-space skipping; Slabs along the ray
//  volvis/ray_setup.glsl     Ray set-up
//  volvis/shading.glsl       Shading
//  volvis/compositing.glsl   Compositing
//  volvis/xray_mip.glsl      X-ray, MIP and the reference sum
//  volvis/first_hit.glsl     First hit
//  volvis/labels.glsl        Label maps
//  volvis/passes.glsl        Post-processing; Still frames
//  volvis/slice_view.glsl    Slice view
//  volvis.frag               Coordinate spaces; main (below)

//--------------------------------------------------------------------------------------------------
// [SECTION] Coordinate spaces
//--------------------------------------------------------------------------------------------------
// texture space  0..1 on each axis of the volume, as the intensity, gradient and brick
//                textures are addressed. The box's corners carry it (gl_TexCoord[0]), the
//                entry and exit images store it, and rays start, step and sample in it.
// box space      the scene frame the box is drawn in: axes along the volume's, the box
//                shaped by voxel count times spacing per axis, its longest axis from -1 to 1
//                about the origin (a clipped box sits at its own centre). Lengths along a
//                ray are box units, the longest axis being one, so that "dz" and the
//                opacity mean the same on every axis; shading works with directions along
//                the box axes.
// eye / window   the camera's view of the scene; a ray runs away from the eye, so the way to
//                the eye is its reversed box direction. Window space is the window's pixels
//                (gl_FragCoord, and gl_TexCoord[5] on the post-processing quad), which address
//                the entry, exit and post-processing images.

#include "volvis/interface.glsl"
#include "volvis/sampling.glsl"
#include "volvis/skipping.glsl"
#include "volvis/ray_setup.glsl"
#include "volvis/shading.glsl"
#include "volvis/compositing.glsl"
#include "volvis/xray_mip.glsl"
#include "volvis/first_hit.glsl"
#include "volvis/labels.glsl"
#include "volvis/passes.glsl"
#include "volvis/slice_view.glsl"

//--------------------------------------------------------------------------------------------------
// [SECTION] main
//--------------------------------------------------------------------------------------------------
void main()
{
    if (MODI == MODI_SLICING) {
        gl_FragColor = labelMap == 1 ? labelSliceColor(gl_TexCoord[0].xyz) : sliceColor();
        return;
    }
    if (RENDERPASS == PASS_ENTRY_EXIT) {
        gl_FragColor = vec4(gl_TexCoord[0].xyz, 1.0);
        return;
    }
    if (RENDERPASS == PASS_DRAG_SCALE_UP) {
        gl_FragColor = scaledDragImage();
        return;
    }
    if (RENDERPASS == PASS_EDGES) {
        gl_FragColor = weighted(sharpened());
        return;
    }
    if (RENDERPASS == PASS_STILL_AVERAGE) {
        gl_FragColor = stillFrameAverage();
        return;
    }
    // PASS_RAYS, and any pass number not named above.
    Ray ray;
    if (!setUpRay(ray))
        discard;
    vec4 color;
    if (labelMap == 1)
        color = labelColor(ray);
    else if (RENDERMODE == MODE_COMPOSITING)
        color = composite(ray);
    else if (RENDERMODE == MODE_XRAY)
        color = xray(ray);
    else if (RENDERMODE == MODE_MIP)
        color = maximumIntensity(ray);
    else if (RENDERMODE == MODE_FIRST_HIT)
        color = firstHit(ray);
    else   // MODE_REFERENCE_SUM, and any number past first hit
        color = referenceSum(ray);
    gl_FragColor = weighted(color);
}
