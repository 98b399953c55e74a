// MODE_COMPOSITING: front-to-back compositing of pre-integrated segments, lit or not, with early
// ray termination.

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
        vec4 texel = textureLod(tex_gradients, pointInGradients(p), 0.0);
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
        vec3 p = pointAt(ray, t);
        float back = marchDensity(slab, n, p, backGradient);
        vec4 segment = classifySegment(ray, c.front, back, i == 0 ? ray.first : ray.step);
        // The overlay colours what the transfer function shows, its opacity stays the volume's.
        segment.rgb = withOverlay(segment.rgb, p);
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
#ifdef OWN_SLAB
    // A rank's part starts at the opacity gathered in front of it, so that its ray ends where
    // one process's does; it hands over what it adds, per light reaching it, for blending.
    float front = texture2DRect(tex_frontopacity, gl_FragCoord.xy + vec2(pictureOriginX, pictureOriginY)).r;
    if (front >= opaqueEnough)
        return vec4(0.0);
    c.alpha = front;
#endif
    c.last = min(ray.length, ray.end + 1.5 * ray.step);
    c.done = false;
    int i = raySamples(ray).x;
    vec3 p = pointAt(ray, i == 0 ? 0.0 : sampleAt(ray, i - 1));
    int k = slabOf(p);
    IN_SLAB(k, FRONT_IN)
    MARCH(COMPOSITE_SPAN, raySamples(ray))
#ifdef OWN_SLAB
    return unpremultiplied(c.color / (1.0 - front), (c.alpha - front) / (1.0 - front));
#endif
    return unpremultiplied(c.color, c.alpha);
}
