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

// With an overlay the ray's white takes the mean of the overlay's colours along it, read at every
// xrayOverlayStride-th sample: a read at each would cost the sum's own again.
const int xrayOverlayStride = 6;

vec3 xrayOverlaidWhite(Ray ray)
{
    ivec2 span = raySamples(ray);
    vec4 tint = vec4(0.0);
    float reads = 0.0;
    for (int i = span.x; i < span.y && sampleAt(ray, i) <= ray.end; i += xrayOverlayStride) {
        vec4 over = overlayAt(pointAt(ray, sampleAt(ray, i)));
        tint += vec4(over.rgb * over.a, over.a);
        reads += 1.0;
    }
    return reads > 0.0 ? tint.rgb / reads + (1.0 - tint.a / reads) : vec3(1.0);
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
    return vec4(OVERLAY == 1 ? xrayOverlaidWhite(ray) : vec3(1.0), attenuation);
}

// Only the ends of the ray are trimmed, there the cells no brighter than a few of its samples
// (see sampledMaximum): leaping inside the ray over the bricks no brighter than what it has
// found was measured slower on llvmpipe, which runs both sides of a branch for its whole
// group of pixels.
// With an overlay the ray takes the overlay's colour where its maximum lies (at, the distance of
// the first sample that reaches it; -1 while none of the loop's has).
void takeMaximum(float value, float t, inout float maximum, inout float at)
{
    if (OVERLAY == 1 && (value > maximum || (value >= maximum && at < 0.0)))
        at = t;
    maximum = max(maximum, value);
}

void maximumSpan(sampler3D slab, int n, Ray ray, ivec2 span, inout float maximum, inout float at)
{
    for (int i = span.x; i < span.y && sampleAt(ray, i) <= ray.end; ++i) {
        float t = sampleAt(ray, i);
        takeMaximum(densityIn(slab, n, pointAt(ray, t)), t, maximum, at);
    }
}

void maximumValueSpan(Ray ray, ivec2 span, inout float maximum, inout float at)
{
    for (int i = span.x; i < span.y && sampleAt(ray, i) <= ray.end; ++i) {
        float t = sampleAt(ray, i);
        takeMaximum(valueDensityAt(pointAt(ray, t)), t, maximum, at);
    }
}

#define MAXIMUM_SPAN(slab, n, span) maximumSpan(slab, n, ray, span, maximum, at);
vec4 maximumIntensity(Ray ray)
{
    float maximum = ray.knownMaximum;
    float at = -1.0;
    if (readsValues())
        maximumValueSpan(ray, raySamples(ray), maximum, at);
    else {
        MARCH(MAXIMUM_SPAN, raySamples(ray))
    }
    vec3 color = vec3(1.0);
    if (OVERLAY == 1 && at >= 0.0)
        color = withOverlay(color, pointAt(ray, at));
    return vec4(color, windowed(maximum));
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
