// Blinn-Phong lighting of a surface point (first hit) and of a compositing sample (lit
// compositing).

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
