// A label map ("labelMap" 1): every method and the slice view read the label of the nearest
// voxel (tex_labels) and its colour (tex_labelcolors), never a value between two labels. The
// transfer function leaves a label map alone: the table's colours and opacities are all there is.

//--------------------------------------------------------------------------------------------------
// [SECTION] Label maps
//--------------------------------------------------------------------------------------------------
// The label texel of the voxel that holds p.
int labelTexelAt(vec3 p)
{
    ivec3 size = textureSize(tex_labels, 0);
    ivec3 voxel = clamp(ivec3(floor(p * vec3(size))), ivec3(0), size - 1);
    return int(texelFetch(tex_labels, voxel, 0).r * 65535.0 + 0.5);
}

// The colour of a label texel's label; alpha 0 for the background and for hidden labels.
vec4 labelColorOf(int texel)
{
    return texelFetch(tex_labelcolors, ivec2(texel % 256, texel / 256), 0);
}

// The slice: each label in its colour, opaque; the background and hidden labels black.
vec4 labelSliceColor(vec3 p)
{
    vec4 color = labelColorOf(labelTexelAt(p));
    return color.a > 0.0 ? vec4(color.rgb, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}

// Voxels along the ray per box unit: a label's opacity is that of one voxel's thickness.
float labelVoxelsPerUnit(Ray ray)
{
    return length(ray.direction * voxelCounts());
}

// Whether p lies in the label of texel; texel -1: in any label shown.
bool inLabel(vec3 p, int texel)
{
    int own = labelTexelAt(p);
    return texel < 0 ? labelColorOf(own).a > 0.0 : own == texel;
}

// The normal of the boundary of texel's label (as inLabel) near p, from the labels one voxel to
// each side, out of the label; fallback inside a label, where there is no boundary.
vec3 labelNormal(vec3 p, int texel, vec3 fallback, Ray ray)
{
    vec3 voxel = 1.0 / voxelCounts();
    vec3 dx = vec3(voxel.x, 0.0, 0.0), dy = vec3(0.0, voxel.y, 0.0), dz = vec3(0.0, 0.0, voxel.z);
    vec3 inside = vec3(float(inLabel(p - dx, texel)) - float(inLabel(p + dx, texel)),
        float(inLabel(p - dy, texel)) - float(inLabel(p + dy, texel)),
        float(inLabel(p - dz, texel)) - float(inLabel(p + dz, texel)));
    vec3 normal = inside * ray.gradientScale;   // per box unit, as the gradients' normals
    return length(normal) > 0.0 ? normalize(normal) : fallback;
}

// Compositing: front to back, each sample in its label's colour with the label's opacity per
// voxel, corrected for the step; an opaque label ends the ray in its own colour. Lit, each
// sample is shaded by the normal of its label's boundary (facing the eye inside a label).
vec4 labelComposite(Ray ray)
{
    vec3 color = vec3(0.0);
    float alpha = 0.0;
    float voxels = ray.step * labelVoxelsPerUnit(ray);
    for (int i = 0; i < maxSteps && sampleAt(ray, i) <= ray.length && alpha < 1.0; ++i) {
        vec3 p = pointAt(ray, sampleAt(ray, i));
        int texel = labelTexelAt(p);
        vec4 label = labelColorOf(texel);
        float a = (1.0 - alpha) * (1.0 - pow(1.0 - label.a, voxels));
        vec3 sampleColor = label.rgb;
        if (LIGHTING == 1 && a > 0.0)
            sampleColor = shade(label.rgb, labelNormal(p, texel, -ray.boxDirection, ray), ray);
        color += a * sampleColor;
        alpha += a;
    }
    return unpremultiplied(color, alpha);
}

// MIP: the label of the highest number that the ray meets among those shown, opaque.
vec4 labelMaximum(Ray ray)
{
    int highest = -1;
    for (int i = 0; i < maxSteps && sampleAt(ray, i) <= ray.length; ++i) {
        int texel = labelTexelAt(pointAt(ray, sampleAt(ray, i)));
        if (texel > highest && labelColorOf(texel).a > 0.0)
            highest = texel;
    }
    return highest < 0 ? vec4(0.0) : vec4(labelColorOf(highest).rgb, 1.0);
}

// X-ray: the mean colour of the labels along the ray, each weighted by its opacity and the
// length through it; attenuated as X-ray attenuates density 1 over that length.
vec4 labelXray(Ray ray)
{
    vec3 color = vec3(0.0);
    float weight = 0.0;
    for (int i = 0; i < maxSteps && sampleAt(ray, i) <= ray.length; ++i) {
        vec4 label = labelColorOf(labelTexelAt(pointAt(ray, sampleAt(ray, i))));
        color += label.a * label.rgb;
        weight += label.a;
    }
    float attenuation = 1.0 - exp(-xrayDensity * weight * ray.step);
    return weight > 0.0 ? vec4(color / weight, attenuation) : vec4(0.0);
}

// First hit's surface: the chosen label (hitLabelTexel), or any label shown where it is -1.
bool labelHitAt(vec3 p)
{
    return inLabel(p, hitLabelTexel);
}

// First hit: the first sample in the chosen label, placed on the label's boundary by bisection
// and shaded in the label's colour.
vec4 labelFirstHit(Ray ray)
{
    vec3 facingEye = -ray.boxDirection;
    if (labelHitAt(ray.start))
        return vec4(shade(labelColorOf(labelTexelAt(ray.start)).rgb, facingEye, ray), 1.0);
    float t = 0.0;
    bool hit = false;
    for (int i = 0; i < maxSteps && !hit && sampleAt(ray, i) <= ray.length; ++i) {
        t = sampleAt(ray, i);
        hit = labelHitAt(pointAt(ray, t));
    }
    if (!hit)
        return vec4(0.0);
    float below = max(t - ray.step, 0.0);
    for (int i = 0; i < 6; ++i) {
        float middle = 0.5 * (below + t);
        if (labelHitAt(pointAt(ray, middle)))
            t = middle;
        else
            below = middle;
    }
    vec3 p = pointAt(ray, t);
    return vec4(shade(labelColorOf(labelTexelAt(p)).rgb, labelNormal(p, hitLabelTexel, facingEye, ray), ray), 1.0);
}

// The method's picture of a label map (the reference sum sums as X-ray does).
vec4 labelColor(Ray ray)
{
    if (RENDERMODE == MODE_COMPOSITING)
        return labelComposite(ray);
    if (RENDERMODE == MODE_MIP)
        return labelMaximum(ray);
    if (RENDERMODE == MODE_FIRST_HIT)
        return labelFirstHit(ray);
    return labelXray(ray);
}
