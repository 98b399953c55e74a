// The passes over the rays' picture: PASS_EDGES (its edges enhanced), PASS_DRAG_SCALE_UP (a drag
// frame's picture scaled up) and PASS_STILL_AVERAGE (the still frames' average), and the weight
// that every still frame is written with.

//--------------------------------------------------------------------------------------------------
// [SECTION] Post-processing
//--------------------------------------------------------------------------------------------------
// The rays' image was blended over transparent black: its colour is premultiplied and its
// alpha is the ray's alpha squared. Sharpening works on premultiplied values; the result is
// handed back so that blending it over the window gives what the rays' pass alone would have, plus
// the enhanced edges.
vec4 premultiplied(vec2 pixel)
{
    vec4 stored = texture2DRect(tex_postprocessing, pixel);
    return vec4(stored.rgb, sqrt(stored.a));
}

// The drag picture at this window pixel, filtered between its pixels, handed over for the
// blending like the rays' own colour.
vec4 scaledDragImage()
{
    vec2 pixel = (gl_FragCoord.xy - vec2(viewOriginX, viewOriginY)) / vec2(pixelScaleX, pixelScaleY);
    vec4 stored = texture2DRect(tex_dragimage, pixel);
    return unpremultiplied(stored.rgb, sqrt(stored.a));
}

vec4 sharpened()
{
    vec2 p = gl_TexCoord[5].xy;
    vec4 centre = premultiplied(p);
    vec4 blurred = 4.0 * centre
        + 2.0 * (premultiplied(p + vec2(1.0, 0.0)) + premultiplied(p - vec2(1.0, 0.0))
                 + premultiplied(p + vec2(0.0, 1.0)) + premultiplied(p - vec2(0.0, 1.0)))
        + premultiplied(p + vec2(1.0, 1.0)) + premultiplied(p + vec2(-1.0, 1.0))
        + premultiplied(p + vec2(1.0, -1.0)) + premultiplied(p + vec2(-1.0, -1.0));
    blurred /= 16.0;
    vec4 result = clamp(centre + sharpenAmount * (centre - blurred), 0.0, 1.0);
    result.a = max(result.a, max(result.r, max(result.g, result.b)));
    return result.a > 0.0 ? vec4(result.rgb / result.a, result.a) : vec4(0.0);
}

//--------------------------------------------------------------------------------------------------
// [SECTION] Still frames
//--------------------------------------------------------------------------------------------------
// The host blends each still frame of a view into a float image: with the written alpha scaled
// by the frame's weight w and the destination by 1 - w, the image holds the premultiplied mean
// of the frames. Handed over un-premultiplied, it blends over the window like one frame would.
vec4 weighted(vec4 color)
{
    return vec4(color.rgb, color.a * stillFrameWeight);
}

vec4 stillFrameAverage()
{
    vec4 average = texture2DRect(tex_accumulated, gl_FragCoord.xy);
    return unpremultiplied(average.rgb, average.a);
}
