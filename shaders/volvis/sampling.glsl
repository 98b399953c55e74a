// Reading the volume: densities and gradients from the intensity textures (slab by slab where it
// comes in slabs), normals, the density window, the transfer function's segments, each pixel's
// noise and the points along a ray.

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
vec3 pointInSlab(int n, vec3 p)
{
    int firstHeld = n == 0 ? 0 : n * SLAB_VOXELS - SLAB_OVERLAP;
    int endHeld = n + 1 == SLAB_TEXTURES ? VOLUME_VOXELS_ALONG_SLAB_AXIS : (n + 1) * SLAB_VOXELS + SLAB_OVERLAP;
    float along = p[SLAB_AXIS] * float(VOLUME_VOXELS_ALONG_SLAB_AXIS) - float(firstHeld);
    p[SLAB_AXIS] = along / float(endHeld - firstHeld);
    return p;
}

float densityIn(sampler3D slab, int n, vec3 p)
{
    return textureLod(slab, pointInSlab(n, p), 0.0).r;
}

// The slab that owns the voxel p lies in: its texture also holds the neighbours that
// filtering and a gradient there take, so every point reads what one texture of the whole
// volume would give.
int slabOwning(vec3 p)
{
    int voxel = clamp(int(floor(p[SLAB_AXIS] * float(VOLUME_VOXELS_ALONG_SLAB_AXIS))), 0,
                      VOLUME_VOXELS_ALONG_SLAB_AXIS - 1);
    return min(voxel / SLAB_VOXELS, SLAB_TEXTURES - 1);
}

// A rank of a distributed run holds its own slab only (OWN_SLAB, in tex_intensity), and reads
// only points near it.
#ifdef OWN_SLAB
int slabOf(vec3 p)
{
    return OWN_SLAB;
}

// Its gradient texture, where it keeps one, is its slab's too.
vec3 pointInGradients(vec3 p)
{
    return pointInSlab(OWN_SLAB, p);
}
#else
int slabOf(vec3 p)
{
    return slabOwning(p);
}
#endif
#endif
#ifndef OWN_SLAB
vec3 pointInGradients(vec3 p)
{
    return p;
}
#endif

// STATEMENT(sampler, n) for slab k's texture alone. This driver runs both sides of a branch
// for its whole group of pixels, so every slab costs its reads here: the ray loops read from
// one slab at a time instead (see MARCH, volvis/skipping.glsl), this is for the few reads of a ray outside them.
#ifdef OWN_SLAB
#define IN_SLAB(k, STATEMENT) STATEMENT(tex_intensity, OWN_SLAB)
#else
#define IN_SLAB(k, STATEMENT) \
    if (k == 0) STATEMENT(tex_intensity, 0) \
    if (SLAB_TEXTURES > 1 && k == 1) STATEMENT(tex_slab1, 1) \
    if (SLAB_TEXTURES > 2 && k == 2) STATEMENT(tex_slab2, 2) \
    if (SLAB_TEXTURES > 3 && k == 3) STATEMENT(tex_slab3, 3)
#endif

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
    return unpackedGradient(textureLod(tex_gradients, pointInGradients(p), 0.0).xyz);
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

// MIP and X-ray read the scan's values where the host gives them and the window reaches past
// the initial one (0..1); within it the samples give the converted volume's pictures to the bit.
bool readsValues()
{
    return rayValues == 1 && (windowLow < 0.0 || windowHigh > 1.0);
}

float valueDensityAt(vec3 p)
{
    return valueDensityScale * textureLod(tex_values, p, 0.0).r + valueDensityOffset;
}

// The grey a density shows with under the window; the default window returns it unchanged.
float windowed(float value)
{
    return clamp((value - windowLow) / (windowHigh - windowLow), 0.0, 1.0);
}

// The overlay's colour at p, from its nearest voxel, never blended between voxels (labels stay
// labels), and its weight over the first volume's colour in alpha. Only where OVERLAY is 1.
vec4 overlayAt(vec3 p)
{
    vec4 color = textureLod(tex_overlay, p, 0.0);
    return vec4(color.rgb, color.a * overlayOpacity);
}

// color with the overlay's at p laid into it.
vec3 withOverlay(vec3 color, vec3 p)
{
    if (OVERLAY == 0)
        return color;
    vec4 over = overlayAt(p);
    return mix(color, over.rgb, over.a);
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
