// MODE_XRAY, MODE_MIP and MODE_REFERENCE_SUM: the sum and the largest of the samples along a
// ray.

//--------------------------------------------------------------------------------------------------
// [SECTION] X-ray, MIP and the reference sum
//--------------------------------------------------------------------------------------------------
// MIP and X-ray write white with the intensity as alpha: over the black view that is the
// grey value itself, and the axes behind the volume still show through its dark parts.
// A scan's values (readsValues) are one texture: their loops read it along the whole ray. Each
// method chooses its loop once per ray, where llvmpipe's untaken loop ends at once; a choice
// per sample would cost the reads of both.
void xraySpan(sampler3D slab, int n, Ray ray, ivec2 span, inout float sum)
{
    for (int i = span.x; i < span.y && sampleAt(ray, i) <= ray.end; ++i)
        sum += windowed(densityIn(slab, n, pointAt(ray, sampleAt(ray, i))));
}

void xrayValueSpan(Ray ray, ivec2 span, inout float sum)
{
    for (int i = span.x; i < span.y && sampleAt(ray, i) <= ray.end; ++i)
        sum += windowed(valueDensityAt(pointAt(ray, sampleAt(ray, i))));
}

#define XRAY_SPAN(slab, n, span) xraySpan(slab, n, ray, span, sum);
vec4 xray(Ray ray)
{
    float sum = 0.0;
    if (readsValues())
        xrayValueSpan(ray, raySamples(ray), sum);
    else {
        MARCH(XRAY_SPAN, raySamples(ray))
    }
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

void maximumValueSpan(Ray ray, ivec2 span, inout float maximum)
{
    for (int i = span.x; i < span.y && sampleAt(ray, i) <= ray.end; ++i)
        maximum = max(maximum, valueDensityAt(pointAt(ray, sampleAt(ray, i))));
}

#define MAXIMUM_SPAN(slab, n, span) maximumSpan(slab, n, ray, span, maximum);
vec4 maximumIntensity(Ray ray)
{
    float maximum = ray.knownMaximum;
    if (readsValues())
        maximumValueSpan(ray, raySamples(ray), maximum);
    else {
        MARCH(MAXIMUM_SPAN, raySamples(ray))
    }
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
