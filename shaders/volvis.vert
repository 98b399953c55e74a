#version 120
// Passes the box's texture-space corner (set 0) and the post-processing quad's window
// coordinates (set 5) through to the fragment stage.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[5] = gl_MultiTexCoord5;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
