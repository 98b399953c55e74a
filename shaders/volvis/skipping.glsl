// Empty-space skipping: the ends of a ray that no sample of its method can change, trimmed off by
// the brick grid; and MARCH, which runs a ray loop slab by slab for a volume in slabs.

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
    bool clippedBricks = readsValues() && (RENDERMODE == MODE_XRAY || RENDERMODE == MODE_MIP);
    ray.skipping = skipEmptySpace == 1 && !clippedBricks && all(equal(textureSize(tex_bricks, 0), expected));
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
    float maximum = readsValues() ? -3.0e38 : 0.0;   // values may lie below the window
    for (int k = 1; k <= 3; ++k) {
        vec3 p = pointAt(ray, sampleAt(ray, min(k * count / 4, maxSteps - 1)));
#ifdef OWN_SLAB
        // A rank takes those in its own slab: the ranks' largest is then one process's, also
        // where a ray shorter than its first sample's offset has its sample past its end.
        if (slabOwning(p) != OWN_SLAB)
            continue;
#endif
        maximum = max(maximum, readsValues() ? valueDensityAt(p) : density(p));
    }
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

#ifdef OWN_SLAB
#define MARCH(SPAN, samples) SPAN(tex_intensity, OWN_SLAB, samples)
#else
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
#endif

// Every sample from the first past the empty space at the start on; each loop ends itself.
// A rank of a distributed run marches those in its own slab, the other ranks the rest.
ivec2 raySamples(Ray ray)
{
    ivec2 samples = ivec2(ray.firstSample, maxSteps);
#ifdef OWN_SLAB
    samples = slabSpan(ray, OWN_SLAB, ray.inverseDirection[SLAB_AXIS] > 0.0, samples);
#endif
    return samples;
}
