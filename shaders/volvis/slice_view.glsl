// MODI_SLICING: one slice of the intensity texture, windowed, in grey or through the transfer
// function.

//--------------------------------------------------------------------------------------------------
// [SECTION] Slice view
//--------------------------------------------------------------------------------------------------
// From the intensity texture itself, also for a volume in slabs or shown at a coarser level:
// the host binds its two full-resolution slices around the one shown there meanwhile.
vec4 sliceColor()
{
    float value = windowed(textureLod(tex_intensity, gl_TexCoord[0].xyz, 0.0).r);
    return applytransfer == 1 ? texture1D(tex_transfer, value) : vec4(vec3(value), 1.0);
}
