#version 130
// Passes the box's texture-space corner (set 0; also the slices' 3D coordinate) and the
// post-processing quad's window coordinates (set 5) on to the fragment stage. ftransform keeps
// the position bit-identical to fixed-function drawing, so the entry/exit images line up
// exactly with the ray-casting pass that reads them.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[5] = gl_MultiTexCoord5;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
