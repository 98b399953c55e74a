// MODI_SLICING: one slice of the intensity texture, windowed, in grey or through the transfer
// function.

//--------------------------------------------------------------------------------------------------
// [SECTION] Slice view
//--------------------------------------------------------------------------------------------------
// From the intensity texture itself, also for a volume in slabs or shown at a coarser level:
// the host binds its two full-resolution slices around the one shown there meanwhile. A scan's
// values are read for a window reaching past the initial one: within it the samples give the
// converted volume's picture to the bit (interpolating the clipped samples, not clipping the
// interpolated values).
vec4 sliceColor()
{
    vec3 p = gl_TexCoord[0].xyz;
    bool readValues = sliceValues == 1 && (windowLow < 0.0 || windowHigh > 1.0);
    float value = windowed(readValues ? valueDensityAt(p) : textureLod(tex_intensity, p, 0.0).r);
    vec4 color = applytransfer == 1 ? texture1D(tex_transfer, value) : vec4(vec3(value), 1.0);
    if (OVERLAY == 0)
        return color;
    // The overlay over the slice: its colour at its weight, the slice's under the rest.
    vec4 over = overlayAt(p);
    float alpha = over.a + color.a * (1.0 - over.a);
    vec3 premultiplied = over.rgb * over.a + color.rgb * color.a * (1.0 - over.a);
    return alpha > 0.0 ? vec4(premultiplied / alpha, alpha) : vec4(0.0);
}
