// MODE_FIRST_HIT: the first point of the iso surface along a ray, placed between two samples (in
// still frames also searched for between them by the crossing bounds) and shaded by its normal.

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
    bool inside = density(ray.start) >= isoValue;
#ifdef OWN_SLAB
    inside = inside && slabOwning(ray.start) == OWN_SLAB;
#endif
    if (inside)
        return vec4(shade(withOverlay(vec3(1.0), ray.start), facingEye, ray), 1.0);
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
    vec3 p = pointAt(ray, surface);
    vec3 normal = isoSurfaceNormal(p, facingEye, ray);
    return vec4(shade(withOverlay(vec3(1.0), p), normal, ray), 1.0);
}
