#version 120
#extension GL_ARB_texture_rectangle : enable

uniform sampler3D tex_intensity;
uniform sampler2DRect tex_entry;
uniform sampler2DRect tex_exit;
uniform sampler1D tex_transfer;
uniform sampler3D tex_gradients;
uniform sampler2DRect tex_postprocessing;

uniform int renderpass;
uniform int modi;
uniform int rendermode;
uniform int stepmode;
uniform float dz;
uniform float isoValue;
uniform int lighting;
uniform int applytransfer;
uniform float lightDirWorldX;
uniform float lightDirWorldY;
uniform float lightDirWorldZ;

void main()
{
    if (renderpass == 1) {
        // Entry and exit images: the texture-space position of the box surface.
        gl_FragColor = vec4(gl_TexCoord[0].xyz, 1.0);
        return;
    }
    float density = texture3D(tex_intensity, gl_TexCoord[0].xyz).r;
    gl_FragColor = vec4(vec3(density), 1.0);
}
