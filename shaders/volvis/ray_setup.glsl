// One ray per fragment of the box's front faces, to the exit image's point: its step (fixed or
// adaptive), its light, the pre-integration table's scale and its ends trimmed.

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
