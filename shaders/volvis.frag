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
//   PASS_STILL_AVERAGE:       the still frames' average (see Still frames), where the rays' pass
//                             or the edges' would draw.
// Version 1.30 for textureSize: the adaptive step and the box proportions follow the
// intensity texture's own resolution, so the host passes nothing beyond the usual uniforms.
// The numbers this file shares with the host (texture units UNIT_..., BRICK_SIZE,
// COARSE_FACTOR, the slab layout SLAB_..., the modes) are not written here: the host inserts
// them as "#define" lines after the version line, from its own tables (gl/texture_units.h,
// gl/shader_constants.h, core/modes.h).
//
// Index of this file:
//  [SECTION] Coordinate spaces
//  [SECTION] Interface: samplers and uniforms
//  [SECTION] Constants
//  [SECTION] The ray
//  [SECTION] Sampling
//  [SECTION] Empty-space skipping
//  [SECTION] Ray set-up
//  [SECTION] Shading
//  [SECTION] Compositing
//  [SECTION] X-ray, MIP and the reference sum
//  [SECTION] First hit
//  [SECTION] Post-processing
//  [SECTION] Still frames
//  [SECTION] Slice view
//  [SECTION] main

//--------------------------------------------------------------------------------------------------
// [SECTION] Coordinate spaces
//--------------------------------------------------------------------------------------------------
// texture space  0..1 on each axis of the volume, as the intensity, gradient and brick
//                textures are addressed. The box's corners carry it (gl_TexCoord[0]), the
//                entry and exit images store it, and rays start, step and sample in it.
// box space      the scene frame the box is drawn in: axes along the volume's, the box
//                shaped by voxel count times spacing per axis, its longest axis from -1 to 1
//                about the origin (a clipped box sits at its own centre). Lengths along a ray are box units, the longest axis being one, so
//                that "dz" and the opacity mean the same on every axis; shading works with
//                directions along the box axes.
// eye / window   the camera's view of the scene; a ray runs away from the eye, so the way to
//                the eye is its reversed box direction. Window space is the window's pixels
//                (gl_FragCoord, and gl_TexCoord[5] on the post-processing quad), which address
//                the entry, exit and post-processing images.

//--------------------------------------------------------------------------------------------------
// [SECTION] Interface: samplers and uniforms
//--------------------------------------------------------------------------------------------------
// The samplers start on their own units: the host sets some of them only when their
// texture first exists, and until then they would all name unit 0, where samplers of
// different types make every draw fail.
layout(binding = UNIT_INTENSITY) uniform sampler3D tex_intensity;
layout(binding = UNIT_ENTRY_IMAGE) uniform sampler2DRect tex_entry;
layout(binding = UNIT_EXIT_IMAGE) uniform sampler2DRect tex_exit;
layout(binding = UNIT_TRANSFER_FUNCTION) uniform sampler1D tex_transfer;
layout(binding = UNIT_GRADIENTS) uniform sampler3D tex_gradients;
layout(binding = UNIT_POSTPROCESSING_IMAGE) uniform sampler2DRect tex_postprocessing;
// A drag frame's rays, drawn into a picture smaller than the view (PASS_DRAG_SCALE_UP).
layout(binding = UNIT_DRAG_IMAGE) uniform sampler2DRect tex_dragimage;
// Empty-space skipping, per brick of BRICK_SIZE^3 voxels: the largest density that filtering
// can give inside the brick and inside the coarse cell of COARSE_FACTOR^3 bricks around it,
// and 1 where the transfer function is transparent over all of the brick's, or the coarse
// cell's, densities.
layout(binding = UNIT_BRICKS) uniform sampler3D tex_bricks;
// Pre-integrated segments of the transfer function (rebuilt with tex_transfer): entry (front,
// back) holds the mean extinction per box unit (alpha) and the mean of extinction x colour
// (rgb) over the densities from front to back.
layout(binding = UNIT_PREINTEGRATED) uniform sampler2D tex_preintegrated;
// A volume past what one texture holds comes in SLAB_TEXTURES slabs across axis SLAB_AXIS:
// tex_intensity holds the first, these the others (see density).
layout(binding = UNIT_SLAB_1) uniform sampler3D tex_slab1;
layout(binding = UNIT_SLAB_2) uniform sampler3D tex_slab2;
layout(binding = UNIT_SLAB_3) uniform sampler3D tex_slab3;
// The running average of the still frames, premultiplied (see Still frames).
layout(binding = UNIT_ACCUMULATED_IMAGE) uniform sampler2DRect tex_accumulated;
// First hit's bounds: per block of 2 x 2 x 2 voxels the largest density within a voxel of it and
// the steepest change there along x, y and z (volume/crossing_bounds.h).
layout(binding = UNIT_CROSSING_BOUNDS) uniform sampler3D tex_crossingbounds;

// The five choices between the passes and methods. The viewer builds one program per pass
// and method from this file, with "#define PROGRAM_MODI ...", "#define PROGRAM_RENDERPASS ...",
// "#define PROGRAM_RENDERMODE ...", "#define PROGRAM_LIGHTING ..." and
// "#define PROGRAM_GRADIENTS_FROM_DENSITY ..." and "#define PROGRAM_REFINE_CROSSINGS ..." after
// the version line:
// the choices are then constants and each program keeps only its own path. Without them the
// program holds every path and chooses by the uniforms.
#ifdef PROGRAM_MODI
#define MODI PROGRAM_MODI
#else
uniform int modi;
#define MODI modi
#endif
#ifdef PROGRAM_RENDERPASS
#define RENDERPASS PROGRAM_RENDERPASS
#else
uniform int renderpass;
#define RENDERPASS renderpass
#endif
#ifdef PROGRAM_RENDERMODE
#define RENDERMODE PROGRAM_RENDERMODE
#else
uniform int rendermode;
#define RENDERMODE rendermode
#endif
#ifdef PROGRAM_LIGHTING
#define LIGHTING PROGRAM_LIGHTING
#else
uniform int lighting;
#define LIGHTING lighting
#endif
// 1 where the load keeps no gradient texture (a volume past the size where it pays): lighting
// and first hit work the gradients out from the intensity texture, where a sample needs one.
// 2 for frames of such a volume at its half level: they read its gradients at
// COARSE_GRADIENT_LEVEL from tex_gradients (packed like the gradient texture's, per voxel step
// of that level; the densities from the intensity textures).
#ifdef PROGRAM_GRADIENTS_FROM_DENSITY
#define GRADIENTS_FROM_DENSITY PROGRAM_GRADIENTS_FROM_DENSITY
#else
uniform int gradientsFromDensity = 0;
#define GRADIENTS_FROM_DENSITY gradientsFromDensity
#endif
uniform int stepmode;
uniform float dz;
uniform float isoValue;
uniform int applytransfer;
uniform float lightDirWorldX;
uniform float lightDirWorldY;
uniform float lightDirWorldZ;
// The camera's turn of the scene (the upper 3 x 3 of its "Rotation"). "lightDirWorld" is given
// in the unturned scene and turns with the camera, so that the light keeps its place seen from
// the eye: a view from any side is lit as the first view is.
uniform mat3 viewTurn = mat3(1.0);
// Voxel spacing of the volume (its ".ini" side file); 0 until the host sets it counts as 1.
uniform float voxelSpacingX;
uniform float voxelSpacingY;
uniform float voxelSpacingZ;
// The voxels of the intensity texture's level 0 along each axis (of the whole volume where it is
// in slabs): the rays measure in them whatever level they read.
uniform float voxelCountX;
uniform float voxelCountY;
uniform float voxelCountZ;
// The volume's largest gradient magnitude per box unit; 0 when not known (every gradient other
// than zero is then lit fully).
uniform float largestGradient = 0.0;
// 0 turns empty-space skipping off (the pictures are the same either way).
uniform int skipEmptySpace = 1;
// The step is this many times as long while the user drags a camera, light or transfer-function
// control: cheaper frames that look alike (the opacity follows the length of each segment).
uniform float stepFactor = 1.0;
// The level of the volume's textures the rays read (the host makes it their base level): 0 the
// voxels themselves, 1 their 2 x 2 x 2 means, which a volume past the gradient texture's size
// keeps for steps of several voxels. Gradients take their differences over its voxels.
uniform float sampleLevel = 0.0;
// Window and level of the slice, X-ray and MIP views: the densities windowLow..windowHigh
// spread over black to white. The default window leaves every density as it is.
uniform float windowLow = 0.0;
uniform float windowHigh = 1.0;
// Where this picture's lower-left pixel lies in the whole view, and in the entry and exit
// images: 0 in the window; a tile of a larger picture drawn offscreen gives its offsets, so that
// each pixel keeps its noise and reads the exit point the whole picture has there.
uniform float pictureOriginX = 0.0;
uniform float pictureOriginY = 0.0;
uniform float exitImageOriginX = 0.0;
uniform float exitImageOriginY = 0.0;
// A drag frame is drawn (entry and exit images too) into a picture smaller than the view,
// (pixelScaleX, pixelScaleY) window pixels to one of its own, and scaled up over the view,
// whose lower left corner is window pixel (viewOriginX, viewOriginY).
uniform float pixelScaleX = 1.0;
uniform float pixelScaleY = 1.0;
uniform float viewOriginX = 0.0;
uniform float viewOriginY = 0.0;
// Still frames of one view: this frame's ray start, a fraction of a step added to each pixel's
// own, and its share of their average, which scales the alpha written (see Still frames).
uniform float stillFrameOffset = 0.0;
uniform float stillFrameWeight = 1.0;
// 1 in the still frames of first hit where the volume has crossing bounds: the segments between
// samples that the bounds say may pass the iso value are searched point by point, so that a
// surface the samples pass by is hit as a fine step hits it.
#ifdef PROGRAM_REFINE_CROSSINGS
#define REFINE_CROSSINGS PROGRAM_REFINE_CROSSINGS
#else
uniform int refineCrossings = 0;
#define REFINE_CROSSINGS refineCrossings
#endif

//--------------------------------------------------------------------------------------------------
// [SECTION] Constants
//--------------------------------------------------------------------------------------------------
// Bounds the work of one ray whatever "dz" is: the step grows instead.
const int maxSteps = 8192;
const float opaqueEnough = 0.99;   // early ray termination
const float xrayDensity = 4.0;     // optical depth of one box unit of density 1
const float sharpenAmount = 1.0;   // unsharp-mask strength
// Material weights of the lit surfaces; the colours are GL light 0's. A surface facing the
// light keeps its unlit colour (ambient and diffuse add up to 1), and the ambient share keeps
// surfaces turned away from it readable. The highlight is screened over that colour rather
// than added, so that no channel passes 1 and a white surface keeps its relief.
const float ambientWeight = 0.3;
const float diffuseWeight = 0.7;
const float specularWeight = 0.2;
// A stored gradient shorter than this (per voxel step) is zero: the 16-bit gradient texture
// resolves 3e-5 per component.
const float zeroGradient = 1e-4;
// Lit compositing fades from the unlit colour to fully shaded between these fractions of the
// volume's largest gradient ("largestGradient"), so that noise (whose gradient per box unit
// grows with the resolution) does not sparkle, while a shape lights the same at any resolution.
const float unlitBelow = 0.01;
const float litAbove = 0.05;
const int maxLeaps = 256;   // cells passed at each end of a ray (then it marches on)

//--------------------------------------------------------------------------------------------------
// [SECTION] The ray
//--------------------------------------------------------------------------------------------------
// One ray in texture space. Lengths and steps are measured in box units (the volume's
// longest axis is 1), so that "dz" and the opacity correction mean the same on every axis.
struct Ray {
    vec3 start;      // texture space
    vec3 direction;  // texture-space change per box unit
    vec3 boxDirection; // unit vector along the ray, box axes (for shading)
    float length;    // box units
    float step;      // box units
    float first;     // box units to the first sample
    vec3 toLight;    // unit vector towards the light, box axes
    vec3 halfway;    // Blinn's half vector of toLight and the way to the eye
    vec3 ambientLight;   // light 0's colours times the material weights
    vec3 diffuseLight;
    vec3 specularLight;
    vec2 litRange;   // gradient magnitudes (per box unit) over which compositing fades into light
    bool skipping;   // the brick grid belongs to this volume and skipping is on
    float knownMaximum;  // MIP: the largest of a few of the ray's own samples, looked at first
    int firstSample; // the first sample past the empty space at the start
    float end;       // box units: the samples beyond lie in empty space
    vec3 inverseDirection;  // 1 / direction, with no zero component (for cell exits)
    vec3 gradientScale;     // stored gradient (per voxel step) to gradient per box unit
    vec2 tableScale;        // (front, back) densities to pre-integration table coordinates
    vec2 tableOffset;
};

//--------------------------------------------------------------------------------------------------
// [SECTION] Sampling
//--------------------------------------------------------------------------------------------------
vec3 voxelCounts()
{
    vec3 counts = vec3(voxelCountX, voxelCountY, voxelCountZ);
#if SLAB_TEXTURES > 1
    counts[SLAB_AXIS] = float(VOLUME_VOXELS_ALONG_SLAB_AXIS);
#endif
    return counts;
}

vec3 voxelSpacing()
{
    vec3 spacing = vec3(voxelSpacingX, voxelSpacingY, voxelSpacingZ);
    return mix(vec3(1.0), spacing, greaterThan(spacing, vec3(0.0)));
}

// Turns a stored gradient (per voxel step) into one per box unit (see normalAt); extent is
// the box's physical size.
vec3 gradientScale(vec3 extent)
{
    return max(extent.x, max(extent.y, extent.z)) / voxelSpacing();
}

// Explicit level 0, the base level: the textures are not mipmap-filtered, and inside the ray
// loops implicit derivatives would only cost time.
#if SLAB_TEXTURES == 1
float densityIn(sampler3D slab, int n, vec3 p)
{
    return textureLod(slab, p, 0.0).r;
}

int slabOf(vec3 p)
{
    return 0;
}
#else
// The density at p from slab n's texture, which holds the voxels from its first own one
// (less the overlap) on along the slab axis, up to the overlap past its last.
float densityIn(sampler3D slab, int n, vec3 p)
{
    int firstHeld = n == 0 ? 0 : n * SLAB_VOXELS - SLAB_OVERLAP;
    int endHeld = n + 1 == SLAB_TEXTURES ? VOLUME_VOXELS_ALONG_SLAB_AXIS : (n + 1) * SLAB_VOXELS + SLAB_OVERLAP;
    float along = p[SLAB_AXIS] * float(VOLUME_VOXELS_ALONG_SLAB_AXIS) - float(firstHeld);
    p[SLAB_AXIS] = along / float(endHeld - firstHeld);
    return textureLod(slab, p, 0.0).r;
}

// The slab that owns the voxel p lies in: its texture also holds the neighbours that
// filtering and a gradient there take, so every point reads what one texture of the whole
// volume would give.
int slabOf(vec3 p)
{
    int voxel = clamp(int(floor(p[SLAB_AXIS] * float(VOLUME_VOXELS_ALONG_SLAB_AXIS))), 0,
                      VOLUME_VOXELS_ALONG_SLAB_AXIS - 1);
    return min(voxel / SLAB_VOXELS, SLAB_TEXTURES - 1);
}
#endif

// STATEMENT(sampler, n) for slab k's texture alone. This driver runs both sides of a branch
// for its whole group of pixels, so every slab costs its reads here: the ray loops read from
// one slab at a time instead (see MARCH), this is for the few reads of a ray outside them.
#define IN_SLAB(k, STATEMENT) \
    if (k == 0) STATEMENT(tex_intensity, 0) \
    if (SLAB_TEXTURES > 1 && k == 1) STATEMENT(tex_slab1, 1) \
    if (SLAB_TEXTURES > 2 && k == 2) STATEMENT(tex_slab2, 2) \
    if (SLAB_TEXTURES > 3 && k == 3) STATEMENT(tex_slab3, 3)

#define DENSITY_IN(slab, n) value = densityIn(slab, n, p);
float density(vec3 p)
{
    int k = slabOf(p);
    float value = 0.0;
    IN_SLAB(k, DENSITY_IN)
    return value;
}

// The gradient per voxel step at p as the stored one holds it: the difference of the filtered
// densities one voxel ahead and one behind on each axis, over their distance. Trilinear
// filtering commutes with that shift, so inside the volume this is the voxels' central
// differences interpolated, the stored gradient itself. Neither point goes past the outermost
// voxel centres, so that at the faces the difference is one-sided over one voxel, as the
// load's is there. At a coarser sampleLevel the voxels are that level's.
vec3 gradientIn(sampler3D slab, int n, vec3 p)
{
    vec3 counts = voxelCounts();
    vec3 voxel = exp2(sampleLevel) / counts;
    vec3 ahead = min(p + voxel, 1.0 - 0.5 * voxel);
    vec3 behind = max(p - voxel, 0.5 * voxel);
    vec3 densityAhead = vec3(densityIn(slab, n, vec3(ahead.x, p.yz)), densityIn(slab, n, vec3(p.x, ahead.y, p.z)),
                             densityIn(slab, n, vec3(p.xy, ahead.z)));
    vec3 densityBehind = vec3(densityIn(slab, n, vec3(behind.x, p.yz)), densityIn(slab, n, vec3(p.x, behind.y, p.z)),
                              densityIn(slab, n, vec3(p.xy, behind.z)));
    return (densityAhead - densityBehind) / ((ahead - behind) * counts);
}

#define GRADIENT_IN(slab, n) value = gradientIn(slab, n, p);
vec3 gradientFromDensity(vec3 p)
{
    int k = slabOf(p);
    vec3 value = vec3(0.0);
    IN_SLAB(k, GRADIENT_IN)
    return value;
}

vec3 unpackedGradient(vec3 texel)
{
    return texel * 2.0 - 1.0;
}

// The gradient per voxel step at p from the coarse gradient texture.
vec3 coarseGradientAt(vec3 p)
{
    return unpackedGradient(textureLod(tex_gradients, p, 0.0).xyz) * exp2(-float(COARSE_GRADIENT_LEVEL));
}

// The gradient per voxel step at p, from whichever source the load left.
vec3 gradientAt(vec3 p)
{
    if (GRADIENTS_FROM_DENSITY == 1)
        return gradientFromDensity(p);
    if (GRADIENTS_FROM_DENSITY == 2)
        return coarseGradientAt(p);
    return unpackedGradient(textureLod(tex_gradients, p, 0.0).xyz);
}

// The surface normal (towards lower density) and the gradient's magnitude per box unit for a
// gradient per voxel step; (0, 0, 0, 0) where it is zero. Dividing by a voxel step's length in
// box units (its spacing over the box's longest extent) makes the same shape give the same
// gradient at every resolution and spacing.
vec4 normalOfGradient(vec3 perVoxel, Ray ray)
{
    vec3 g = perVoxel * ray.gradientScale;
    float squared = dot(g, g);
    float inverse = inversesqrt(squared);
    return dot(perVoxel, perVoxel) < zeroGradient * zeroGradient ? vec4(0.0)
                                                                 : vec4(-g * inverse, squared * inverse);
}

vec4 normalAt(vec3 p, Ray ray)
{
    return normalOfGradient(gradientAt(p), ray);
}

// The grey a density shows with under the window; the default window returns it unchanged.
float windowed(float value)
{
    return clamp((value - windowLow) / (windowHigh - windowLow), 0.0, 1.0);
}

// Colour and opacity of a ray segment of the given length (box units) along which the density
// runs from front to back. Classifying whole segments instead of their end samples keeps a
// narrow transfer-function feature that the density passes between two samples, so coarse
// steps show no slab bands; the opacity follows the length exactly, for any step.
vec4 classifySegment(Ray ray, float front, float back, float segmentLength)
{
    vec4 entry = textureLod(tex_preintegrated, vec2(front, back) * ray.tableScale + ray.tableOffset,
                            0.0);
    // Exactly transparent where the table is: empty-space skipping passes over such segments.
    if (entry.a <= 0.0)
        return vec4(0.0);
    return vec4(entry.rgb / entry.a, 1.0 - exp(-entry.a * segmentLength));
}

// A pseudo-random fraction per pixel (interleaved gradient noise): neighbouring rays start at
// different depths, so the sampling layers do not line up into wood-grain rings. Each still
// frame of a view moves every start by the same further fraction, so that a pixel's starts over
// the frames spread across the whole step and their average approaches the fine-step integral.
float pixelNoise()
{
    vec2 pixel = gl_FragCoord.xy + vec2(pictureOriginX, pictureOriginY);
    float own = fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
    return fract(own + stillFrameOffset);
}

vec3 towardsLight()
{
    // Back from the turned scene into the box: the turn's inverse is its transpose.
    vec3 d = vec3(lightDirWorldX, lightDirWorldY, lightDirWorldZ) * viewTurn;
    float l = length(d);
    return l > 0.0 ? -d / l : vec3(0.0);
}

vec3 pointAt(Ray ray, float t)
{
    return ray.start + ray.direction * t;
}

// Distance of sample i along the ray: computed, not accumulated, so that a ray trimmed at its
// start lands exactly on a sample of the ray that is not.
float sampleAt(Ray ray, int i)
{
    return ray.first + float(i) * ray.step;
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Empty-space skipping
//--------------------------------------------------------------------------------------------------
// Empty-space skipping. Each method says which [min, max] level ranges it can pass over; a
// ray standing in such a brick (or coarse cell) moves on to the first sample beyond it. Only
// samples that cannot change the result are passed over, so the pictures stay the same.
// The voxels of the level the rays read, which the skip texture's bricks are made of: the
// volume's, or its half level's (each axis halved, rounded down, as the textures' level 1).
vec3 skipVoxelCounts()
{
    return max(floor(voxelCounts() * exp2(-sampleLevel)), vec3(1.0));
}

void setUpSkipping(inout Ray ray)
{
    ivec3 expected = (ivec3(skipVoxelCounts()) + BRICK_SIZE - 1) / BRICK_SIZE;
    ray.skipping = skipEmptySpace == 1 && all(equal(textureSize(tex_bricks, 0), expected));
    const float tiny = 1e-12;
    vec3 direction = mix(ray.direction, vec3(tiny), lessThan(abs(ray.direction), vec3(tiny)));
    ray.inverseDirection = 1.0 / direction;
}

// Box units along the ray to where it enters (x) and leaves (y) a cell of cellVoxels^3
// voxels of the skip texture's level.
vec2 cellSpan(Ray ray, ivec3 cell, float cellVoxels)
{
    vec3 cellSize = cellVoxels / skipVoxelCounts();
    vec3 ahead = step(0.0, ray.inverseDirection);
    vec3 entry = ((vec3(cell) + 1.0 - ahead) * cellSize - ray.start) * ray.inverseDirection;
    vec3 exit = ((vec3(cell) + ahead) * cellSize - ray.start) * ray.inverseDirection;
    return vec2(max(entry.x, max(entry.y, entry.z)), min(exit.x, min(exit.y, exit.z)));
}

// Whether no density of a brick or cell can change this method's result at either end of a
// ray: maximum is its largest density, transparent whether the transfer function shows none
// of them. X-ray gains nothing from densities of 0, MIP nothing from densities no larger than
// a sample of the ray already has.
bool passable(Ray ray, float maximum, bool transparent)
{
    if (RENDERMODE == MODE_COMPOSITING)
        return transparent;
    if (RENDERMODE == MODE_XRAY)
        return windowed(maximum) <= 0.0;
    if (RENDERMODE == MODE_MIP)
        return maximum <= ray.knownMaximum;
    if (RENDERMODE == MODE_FIRST_HIT)
        return maximum < isoValue;
    return false;
}

// Whether the point at t lies in a cell (coarse, else brick) that this method can pass over,
// and that cell's span along the ray. A point outside the volume counts as in the nearest
// brick: clamped lookups give it that brick's border values.
bool inEmptyCell(Ray ray, float t, out vec2 span)
{
    span = vec2(t);
    if (!ray.skipping)
        return false;
    ivec3 brick = clamp(ivec3(pointAt(ray, t) * skipVoxelCounts()) / BRICK_SIZE, ivec3(0),
                        textureSize(tex_bricks, 0) - 1);
    vec4 bricks = texelFetch(tex_bricks, brick, 0);
    bool coarse = passable(ray, bricks.g, bricks.a > 0.5);
    bool fine = passable(ray, bricks.r, bricks.b > 0.5);
    if (coarse)
        span = cellSpan(ray, brick / COARSE_FACTOR, float(BRICK_SIZE * COARSE_FACTOR));
    else if (fine)
        span = cellSpan(ray, brick, float(BRICK_SIZE));
    return coarse || fine;
}

// MIP: the largest of the samples at a quarter, half and three quarters of the ray. Cells no
// brighter than that cannot raise the ray's maximum, so the ends of the ray that lie in them
// are trimmed like empty space; the walk starts from this maximum, which is that of samples
// it would itself read.
float sampledMaximum(Ray ray)
{
    int count = int(floor((ray.length - ray.first) / ray.step)) + 1;
    float maximum = 0.0;
    for (int k = 1; k <= 3; ++k)
        maximum = max(maximum, density(pointAt(ray, sampleAt(ray, min(k * count / 4, maxSteps - 1)))));
    return maximum;
}

// Trims the empty space off both ends of the ray, leaping from cell to cell: firstSample
// comes to the first sample beyond the empty space at the start, end to where the empty
// space at the far end begins. The samples in between are marched one by one. Both ends go
// from cell to touching cell, the start from the entry point on: a compositing segment spans
// all the way from the sample (or the entry point) before it, so no cell on the way between
// two samples may go unchecked.
void trimEmptyEnds(inout Ray ray)
{
    ray.end = ray.length;
    float start = 0.0;
    for (int k = 0; k < maxLeaps && start < ray.end; ++k) {
        vec2 span;
        if (!inEmptyCell(ray, start + 1e-3 * ray.step, span) || span.y <= start)
            break;
        start = span.y;
    }
    ray.firstSample = max(int(ceil((start - ray.first) / ray.step)), 0);
    // Looked up a little before the end, so that the cell behind the last one is found.
    for (int k = 0; k < maxLeaps && ray.end > sampleAt(ray, ray.firstSample); ++k) {
        vec2 span;
        if (!inEmptyCell(ray, ray.end - 1e-3 * ray.step, span) || span.x >= ray.end)
            break;
        ray.end = span.x;
    }
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Slabs along the ray
//--------------------------------------------------------------------------------------------------
// A ray loop reads its samples slab by slab: MARCH(SPAN, samples) runs SPAN(sampler, n, span)
// for each slab in the order the ray meets them, span being the samples of [samples.x,
// samples.y) that lie in slab n. Each loop then reads from one texture, where choosing the
// slab per sample would cost every slab's read for every sample on this driver. One pass goes
// up the slab axis, one down; a ray's spans in the pass against its direction are empty.
#if SLAB_TEXTURES == 1
#define MARCH(SPAN, samples) SPAN(tex_intensity, 0, samples)
#else
// The first sample of [samples.x, samples.y) past the face between slabs m - 1 and m, in the
// ray's direction (samples.x or samples.y at the volume's ends).
int slabCrossing(Ray ray, int m, ivec2 samples, bool up)
{
    if (m <= 0)
        return up ? samples.x : samples.y;
    if (m >= SLAB_TEXTURES)
        return up ? samples.y : samples.x;
    float face = float(m * SLAB_VOXELS) / float(VOLUME_VOXELS_ALONG_SLAB_AXIS);
    float t = (face - ray.start[SLAB_AXIS]) * ray.inverseDirection[SLAB_AXIS];
    return int(clamp(ceil((t - ray.first) / ray.step), float(samples.x), float(samples.y)));
}

ivec2 slabSpan(Ray ray, int n, bool upPass, ivec2 samples)
{
    bool up = ray.inverseDirection[SLAB_AXIS] > 0.0;
    if (up != upPass)
        return ivec2(samples.x);
    return up ? ivec2(slabCrossing(ray, n, samples, up), slabCrossing(ray, n + 1, samples, up))
              : ivec2(slabCrossing(ray, n + 1, samples, up), slabCrossing(ray, n, samples, up));
}

#define MARCH(SPAN, samples) \
    SPAN(tex_intensity, 0, slabSpan(ray, 0, true, samples)) \
    if (SLAB_TEXTURES > 1) SPAN(tex_slab1, 1, slabSpan(ray, 1, true, samples)) \
    if (SLAB_TEXTURES > 2) SPAN(tex_slab2, 2, slabSpan(ray, 2, true, samples)) \
    if (SLAB_TEXTURES > 3) SPAN(tex_slab3, 3, slabSpan(ray, 3, true, samples)) \
    if (SLAB_TEXTURES > 3) SPAN(tex_slab3, 3, slabSpan(ray, 3, false, samples)) \
    if (SLAB_TEXTURES > 2) SPAN(tex_slab2, 2, slabSpan(ray, 2, false, samples)) \
    if (SLAB_TEXTURES > 1) SPAN(tex_slab1, 1, slabSpan(ray, 1, false, samples)) \
    SPAN(tex_intensity, 0, slabSpan(ray, 0, false, samples))
#endif

// Every sample from the first past the empty space at the start on; each loop ends itself.
ivec2 raySamples(Ray ray)
{
    return ivec2(ray.firstSample, maxSteps);
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Ray set-up
//--------------------------------------------------------------------------------------------------
bool setUpRay(out Ray ray)
{
    // The entry point is this fragment's own interpolated texture coordinate (full precision);
    // the exit point comes from the 8-bit exit image, alpha 0 where the box was not drawn.
    vec4 exitPoint = texture2DRect(tex_exit, gl_FragCoord.xy + vec2(exitImageOriginX, exitImageOriginY));
    if (exitPoint.a < 0.5)
        return false;
    vec3 counts = voxelCounts();
    vec3 extent = counts * voxelSpacing();
    vec3 boxScale = extent / max(extent.x, max(extent.y, extent.z));
    ray.start = gl_TexCoord[0].xyz;
    vec3 delta = exitPoint.xyz - ray.start;
    ray.length = length(delta * boxScale);
    if (ray.length < 1e-5)
        return false;
    ray.direction = delta / ray.length;
    ray.boxDirection = ray.direction * boxScale;

    if (stepmode == STEP_FIXED) {
        ray.step = dz;
    } else {
        // Adaptive: half a voxel along the axis that the ray crosses fastest. Per box unit
        // the ray passes |direction| * counts voxels on each axis; half a voxel on the fastest
        // one visits every voxel at least twice (the sampling rate that trilinear
        // reconstruction needs), at any resolution and in any direction.
        vec3 voxelsPerUnit = abs(ray.direction) * counts;
        ray.step = 0.5 / max(voxelsPerUnit.x, max(voxelsPerUnit.y, voxelsPerUnit.z));
    }
    ray.step = max(ray.step * stepFactor, ray.length / float(maxSteps));
    ray.first = ray.step * pixelNoise();
    // Constant along the ray: worked out once, not per sample.
    ray.toLight = towardsLight();
    ray.halfway = normalize(ray.toLight - ray.boxDirection);
    ray.ambientLight = ambientWeight * gl_LightSource[0].ambient.rgb;
    ray.diffuseLight = diffuseWeight * gl_LightSource[0].diffuse.rgb;
    ray.specularLight = specularWeight * gl_LightSource[0].specular.rgb;
    // Without a known largest gradient every gradient other than zero is lit fully.
    ray.litRange = largestGradient > 0.0 ? vec2(unlitBelow, litAbove) * largestGradient : vec2(0.0, 1e-30);
    ray.gradientScale = gradientScale(extent);
    vec2 tableSize = vec2(textureSize(tex_preintegrated, 0));
    ray.tableScale = (tableSize - 1.0) / tableSize;
    ray.tableOffset = 0.5 / tableSize;
    setUpSkipping(ray);
    ray.knownMaximum = RENDERMODE == MODE_MIP ? sampledMaximum(ray) : 0.0;
    trimEmptyEnds(ray);
    return true;
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Shading
//--------------------------------------------------------------------------------------------------
// Blinn-Phong with light 0's colours and the front material's shininess. Gradients do not
// say which side is inside, so the normal is turned towards the eye.
vec3 shade(vec3 color, vec3 normal, Ray ray)
{
    if (dot(normal, ray.boxDirection) > 0.0)
        normal = -normal;
    float diffuse = max(dot(normal, ray.toLight), 0.0);
    // The highlight fades out with the diffuse term, so that low exponents (the initial one
    // is 1) leave no hard edge where the surface turns away from the light.
    float specular = diffuse
                     * pow(max(dot(normal, ray.halfway), 1e-6), gl_FrontMaterial.shininess);
    vec3 lit = color * (ray.ambientLight + diffuse * ray.diffuseLight);
    return lit + specular * ray.specularLight * (1.0 - lit);
}

// Lit colour of a compositing sample: shaded as far as its gradient magnitude says. Where the
// field is flat the gradient has no direction, so the sample keeps its unlit colour there.
vec3 litSample(vec3 color, vec3 gradient, Ray ray)
{
    vec4 normal = normalOfGradient(gradient, ray);
    float weight = smoothstep(ray.litRange.x, ray.litRange.y, normal.w);
    return mix(color, shade(color, normal.xyz, ray), weight);
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Compositing
//--------------------------------------------------------------------------------------------------
// The density at p, and for lit compositing the gradient there: with a gradient texture both
// in one fetch, as the load fills its alpha with the intensity texture's own texel; else from
// the intensity texture (slab n's) for every sample. Working a gradient out only where a
// segment contributes would not save it: this driver runs both sides of a branch for its whole
// group of pixels, so a gradient put off is computed anyway, and the front one a second time.
float marchDensity(sampler3D slab, int n, vec3 p, out vec3 gradient)
{
    gradient = vec3(0.0);
    if (RENDERMODE == MODE_COMPOSITING && LIGHTING == 1 && GRADIENTS_FROM_DENSITY == 0) {
        vec4 texel = textureLod(tex_gradients, p, 0.0);
        gradient = unpackedGradient(texel.rgb);
        return texel.a;
    }
    if (RENDERMODE == MODE_COMPOSITING && LIGHTING == 1 && GRADIENTS_FROM_DENSITY == 2)
        gradient = coarseGradientAt(p);
    else if (RENDERMODE == MODE_COMPOSITING && LIGHTING == 1)
        gradient = gradientIn(slab, n, p);
    return densityIn(slab, n, p);
}

// The ray ends where its opacity reaches opaqueEnough. The segment that gets there gives only
// the share of its weight that does: then where a ray ends, and what it has gathered by then,
// do not depend on the step (a whole last segment would overshoot by up to a step's opacity).
bool endsRay(float weight, float gathered)
{
    return weight >= opaqueEnough - gathered;
}

float cappedWeight(float weight, float gathered)
{
    return min(weight, opaqueEnough - gathered);
}

// Blending multiplies by alpha again: the colour is handed over un-premultiplied.
vec4 unpremultiplied(vec3 color, float alpha)
{
    return alpha > 0.0 ? vec4(color / alpha, alpha) : vec4(0.0);
}

// Front-to-back compositing of the segments between samples, with early ray termination and
// empty space trimmed off both ends. The first segment runs from the entry point to the first
// sample; past empty space at the start, from the sample before the first one beyond it. A
// segment reaches back to the sample before it, so the march goes on to the first sample past
// the empty space at the end (half a step more against rounding): every later segment lies in
// it. A lit segment is shaded with the mean of the gradients at its two ends: its opacity
// comes from all of it, and its far end alone would light an edge that a step crosses by
// wherever that end happens to fall (bands).
// Every sample is read: passing over transparent samples inside the ray (probing, or looking
// at the brick grid) was measured to cost this driver as much as it saves.
struct Compositing {
    vec3 color;
    float alpha;
    float front;          // the density at the segment's front end, and the gradient there
    vec3 frontGradient;
    float last;           // box units: the last segment ends before
    bool done;
};

void compositeSpan(sampler3D slab, int n, Ray ray, ivec2 span, inout Compositing c)
{
    for (int i = span.x; i < span.y && !c.done; ++i) {
        float t = sampleAt(ray, i);
        if (t > c.last) {
            c.done = true;
            break;
        }
        vec3 backGradient;
        float back = marchDensity(slab, n, pointAt(ray, t), backGradient);
        vec4 segment = classifySegment(ray, c.front, back, i == 0 ? ray.first : ray.step);
        float a = (1.0 - c.alpha) * segment.a;
        c.done = endsRay(a, c.alpha);
        a = cappedWeight(a, c.alpha);
        // A segment that adds nothing needs no shading.
        vec3 segmentColor = segment.rgb;
        if (LIGHTING == 1 && a > 0.0)
            segmentColor = litSample(segment.rgb, 0.5 * (c.frontGradient + backGradient), ray);
        c.color += a * segmentColor;
        c.alpha += a;
        if (c.done)
            break;
        c.front = back;
        c.frontGradient = backGradient;
    }
}

#define FRONT_IN(slab, n) c.front = marchDensity(slab, n, p, c.frontGradient);
#define COMPOSITE_SPAN(slab, n, span) compositeSpan(slab, n, ray, span, c);
vec4 composite(Ray ray)
{
    Compositing c;
    c.color = vec3(0.0);
    c.alpha = 0.0;
    c.last = min(ray.length, ray.end + 1.5 * ray.step);
    c.done = false;
    int i = ray.firstSample;
    vec3 p = pointAt(ray, i == 0 ? 0.0 : sampleAt(ray, i - 1));
    int k = slabOf(p);
    IN_SLAB(k, FRONT_IN)
    MARCH(COMPOSITE_SPAN, raySamples(ray))
    return unpremultiplied(c.color, c.alpha);
}

//--------------------------------------------------------------------------------------------------
// [SECTION] X-ray, MIP and the reference sum
//--------------------------------------------------------------------------------------------------
// MIP and X-ray write white with the intensity as alpha: over the black view that is the
// grey value itself, and the axes behind the volume still show through its dark parts.
void xraySpan(sampler3D slab, int n, Ray ray, ivec2 span, inout float sum)
{
    for (int i = span.x; i < span.y && sampleAt(ray, i) <= ray.end; ++i)
        sum += windowed(densityIn(slab, n, pointAt(ray, sampleAt(ray, i))));
}

#define XRAY_SPAN(slab, n, span) xraySpan(slab, n, ray, span, sum);
vec4 xray(Ray ray)
{
    float sum = 0.0;
    MARCH(XRAY_SPAN, raySamples(ray))
    // Attenuation of a ray through the density integral: grows with the material crossed.
    float attenuation = 1.0 - exp(-xrayDensity * sum * ray.step);
    return vec4(1.0, 1.0, 1.0, attenuation);
}

// Only the ends of the ray are trimmed, there the cells no brighter than a few of its samples
// (see sampledMaximum): leaping inside the ray over the bricks no brighter than what it has
// found was measured slower on llvmpipe, which runs both sides of a branch for its whole
// group of pixels.
void maximumSpan(sampler3D slab, int n, Ray ray, ivec2 span, inout float maximum)
{
    for (int i = span.x; i < span.y && sampleAt(ray, i) <= ray.end; ++i)
        maximum = max(maximum, densityIn(slab, n, pointAt(ray, sampleAt(ray, i))));
}

#define MAXIMUM_SPAN(slab, n, span) maximumSpan(slab, n, ray, span, maximum);
vec4 maximumIntensity(Ray ray)
{
    float maximum = ray.knownMaximum;
    MARCH(MAXIMUM_SPAN, raySamples(ray))
    return vec4(1.0, 1.0, 1.0, windowed(maximum));
}

vec4 referenceSum(Ray ray)
{
    float sum = 0.0;
    float t = ray.first;
    for (int i = 0; i < maxSteps && t <= ray.length; ++i) {
        sum += density(pointAt(ray, t));
        t += ray.step;
    }
    return vec4(1.0, 1.0, 1.0, clamp(sum * ray.step, 0.0, 1.0));
}

//--------------------------------------------------------------------------------------------------
// [SECTION] First hit
//--------------------------------------------------------------------------------------------------
// The finest search step inside a segment, per voxel of the ray's length.
const float finestSearchStepsPerVoxel = 32.0;

// The bounds of the block that holds p (voxel coordinates: the voxel centres at whole
// numbers): the largest density within a voxel of p, and the steepest it changes there along
// x, y and z, per voxel.
vec4 crossingBounds(vec3 p)
{
    vec3 voxel = p * voxelCounts() - 0.5;
    ivec3 block = clamp(ivec3(floor(0.5 * voxel)), ivec3(0), textureSize(tex_crossingbounds, 0) - 1);
    return texelFetch(tex_crossingbounds, block, 0);
}

// How far from a point of density value, in box units, the density can first reach the iso
// value at slope (per box unit along the ray). The filter's rounding takes a little off the
// shortfall.
float nearestCrossing(float value, float slope)
{
    float shortfall = max(isoValue - value - 1.0 / 256.0, 0.0);
    return slope > 0.0 ? shortfall / slope : 1e30;
}

// The iso surface lies between a sample below and one at or above isoValue: bisection
// narrows the bracket, a linear step inside the last bracket places the point.
float refineCrossing(Ray ray, float below, float above)
{
    float valueBelow = density(pointAt(ray, below));
    float valueAbove = density(pointAt(ray, above));
    for (int i = 0; i < 5; ++i) {
        float middle = 0.5 * (below + above);
        float value = density(pointAt(ray, middle));
        if (value >= isoValue) {
            above = middle;
            valueAbove = value;
        } else {
            below = middle;
            valueBelow = value;
        }
    }
    float span = valueAbove - valueBelow;
    float f = span > 0.0 ? clamp((isoValue - valueBelow) / span, 0.0, 1.0) : 1.0;
    return mix(below, above, f);
}

// Normal of the iso surface: the stored gradient, interpolated between voxels. It varies
// continuously over the surface, where differences of the interpolated density would jump
// at every voxel boundary and show the voxel layers as terraces.
vec3 isoSurfaceNormal(vec3 p, vec3 fallback, Ray ray)
{
    vec4 normal = normalAt(p, ray);
    return normal.w > 0.0 ? normal.xyz : fallback;
}

// The first sample at or above the iso value: t its distance, hit whether there is one.
void firstHitSpan(sampler3D slab, int n, Ray ray, ivec2 span, inout float t, inout bool hit)
{
    for (int i = span.x; i < span.y && !hit && sampleAt(ray, i) <= ray.end; ++i) {
        t = sampleAt(ray, i);
        if (densityIn(slab, n, pointAt(ray, t)) >= isoValue) {
            hit = true;
            break;
        }
    }
}

#define FIRST_HIT_SPAN(slab, n, span) firstHitSpan(slab, n, ray, span, t, hit);

// The same refining (a volume in one texture), along samples at most two voxels apart on every
// axis (the ray's own ones, or that many more between them): every point of a segment between
// two of them lies within a voxel of one of its ends, so the ends' bounds hold for all of it.
// A segment can hold a crossing only where their largest density reaches the iso value, and
// no nearer to either end than its shortfall there over their slope. Such a segment (and one
// that ends above the iso value, for the first crossing in it) is searched from its start in
// steps as long as the shortfall allows, none shorter than a finest search step: they shrink
// where the density comes close to the iso value, so that a ray grazing a surface finds it
// wherever its samples fall. The segments go on to where the ray leaves the volume or its
// empty far end begins, where a grazing ray would miss a surface by up to a step otherwise.
// One density a pass of the loop, a sample's or a search point's: neighbouring rays, which
// this driver runs in step, search at the same time instead of one after the other.
// t: the first point at or above the iso value, below: the point before it.
void refinedFirstHit(Ray ray, inout float t, inout float below, inout bool hit)
{
    ivec2 span = raySamples(ray);
    vec3 voxelsAlong = abs(ray.direction) * voxelCounts();
    float splits = max(ceil(0.5 * ray.step * max(voxelsAlong.x, max(voxelsAlong.y, voxelsAlong.z))), 1.0);
    float step = ray.step / splits;
    float finest = 1.0 / (finestSearchStepsPerVoxel * length(voxelsAlong));
    // From the sample before the first one on: the segment up to it may hold a crossing too.
    float origin = sampleAt(ray, span.x) - ray.step;
    float limit = min(ray.end, ray.length);
    float previous = max(origin, 0.0);
    if (limit <= previous)
        return;
    float previousValue = densityIn(tex_intensity, 0, pointAt(ray, previous));
    vec4 previousBounds = crossingBounds(pointAt(ray, previous));
    int j = 1;
    bool searching = false;
    float cursor = 0.0;       // the last point searched, below the iso value
    float cursorValue = 0.0;
    float to = 0.0;           // where the search ends
    float slope = 0.0;        // the segment's, per box unit
    bool last = false;        // the segment up to the limit
    for (int pass = 0; pass < 4 * maxSteps; ++pass) {
        float s = searching ? min(cursor + max(nearestCrossing(cursorValue, slope), finest), to)
                            : min(origin + float(j) * step, limit);
        float value = densityIn(tex_intensity, 0, pointAt(ray, s));
        bool above = value >= isoValue;
        if (searching) {
            if (above) {
                below = cursor;
                t = s;
                hit = true;
                return;
            }
            if (s >= to && last)
                return;
            searching = s < to;
            cursor = s;
            cursorValue = value;
            continue;
        }
        vec4 bounds = crossingBounds(pointAt(ray, s));
        vec4 reach = max(bounds, previousBounds);
        // Per box unit the density changes by at most the slopes times the voxels passed.
        slope = dot(reach.yzw, voxelsAlong);
        float nearTo = above ? 0.0 : nearestCrossing(value, slope);
        last = s >= limit;
        if (above || (reach.x >= isoValue && nearestCrossing(previousValue, slope) + nearTo <= s - previous)) {
            searching = true;
            cursor = previous;
            cursorValue = previousValue;
            to = s - nearTo;
        } else if (last) {
            return;
        }
        previous = s;
        previousValue = value;
        previousBounds = bounds;
        ++j;
    }
}

vec4 firstHit(Ray ray)
{
    vec3 facingEye = -ray.boxDirection;
    // Already inside at the box surface (a clipped cut, or a low iso value): show the cut.
    if (density(ray.start) >= isoValue)
        return vec4(shade(vec3(1.0), facingEye, ray), 1.0);
    // The loop only finds the first sample at or above the iso value; refining and shading
    // run once, after it.
    float t = 0.0;
    float below = 0.0;
    bool hit = false;
    if (REFINE_CROSSINGS == 1) {
        refinedFirstHit(ray, t, below, hit);
    } else {
        MARCH(FIRST_HIT_SPAN, raySamples(ray))
        below = max(t - ray.step, 0.0);
    }
    if (!hit)
        return vec4(0.0);
    float surface = refineCrossing(ray, below, t);
    vec3 normal = isoSurfaceNormal(pointAt(ray, surface), facingEye, ray);
    return vec4(shade(vec3(1.0), normal, ray), 1.0);
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Post-processing
//--------------------------------------------------------------------------------------------------
// The rays' image was blended over transparent black: its colour is premultiplied and its
// alpha is the ray's alpha squared. Sharpening works on premultiplied values; the result is
// handed back so that blending it over the window gives what the rays' pass alone would have, plus
// the enhanced edges.
vec4 premultiplied(vec2 pixel)
{
    vec4 stored = texture2DRect(tex_postprocessing, pixel);
    return vec4(stored.rgb, sqrt(stored.a));
}

// The drag picture at this window pixel, filtered between its pixels, handed over for the
// blending like the rays' own colour.
vec4 scaledDragImage()
{
    vec2 pixel = (gl_FragCoord.xy - vec2(viewOriginX, viewOriginY)) / vec2(pixelScaleX, pixelScaleY);
    vec4 stored = texture2DRect(tex_dragimage, pixel);
    return unpremultiplied(stored.rgb, sqrt(stored.a));
}

vec4 sharpened()
{
    vec2 p = gl_TexCoord[5].xy;
    vec4 centre = premultiplied(p);
    vec4 blurred = 4.0 * centre
        + 2.0 * (premultiplied(p + vec2(1.0, 0.0)) + premultiplied(p - vec2(1.0, 0.0))
                 + premultiplied(p + vec2(0.0, 1.0)) + premultiplied(p - vec2(0.0, 1.0)))
        + premultiplied(p + vec2(1.0, 1.0)) + premultiplied(p + vec2(-1.0, 1.0))
        + premultiplied(p + vec2(1.0, -1.0)) + premultiplied(p + vec2(-1.0, -1.0));
    blurred /= 16.0;
    vec4 result = clamp(centre + sharpenAmount * (centre - blurred), 0.0, 1.0);
    result.a = max(result.a, max(result.r, max(result.g, result.b)));
    return result.a > 0.0 ? vec4(result.rgb / result.a, result.a) : vec4(0.0);
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Still frames
//--------------------------------------------------------------------------------------------------
// The host blends each still frame of a view into a float image: with the written alpha scaled
// by the frame's weight w and the destination by 1 - w, the image holds the premultiplied mean
// of the frames. Handed over un-premultiplied, it blends over the window like one frame would.
vec4 weighted(vec4 color)
{
    return vec4(color.rgb, color.a * stillFrameWeight);
}

vec4 stillFrameAverage()
{
    vec4 average = texture2DRect(tex_accumulated, gl_FragCoord.xy);
    return unpremultiplied(average.rgb, average.a);
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Slice view
//--------------------------------------------------------------------------------------------------
// From the intensity texture itself, also for a volume in slabs or shown at a coarser level:
// the host binds its two full-resolution slices around the one shown there meanwhile.
vec4 sliceColor()
{
    float value = windowed(textureLod(tex_intensity, gl_TexCoord[0].xyz, 0.0).r);
    return applytransfer == 1 ? texture1D(tex_transfer, value) : vec4(vec3(value), 1.0);
}

//--------------------------------------------------------------------------------------------------
// [SECTION] main
//--------------------------------------------------------------------------------------------------
void main()
{
    if (MODI == MODI_SLICING) {
        gl_FragColor = sliceColor();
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
    if (RENDERMODE == MODE_COMPOSITING)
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
