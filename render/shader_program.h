// The one GLSL program: built once at start-up from "shaders/volvis.vert" and
// "shaders/volvis.frag" (relative to the working directory); every uniform update is a
// bind / setters / unbind bracket with locations looked up by name on each call.
#pragma once

#include <GL/glew.h>

struct ShaderProgram {
    GLhandleARB program;
    GLhandleARB fragmentShader;
    GLhandleARB vertexShader;

    void bind() const;
    void unbind() const;
    void setUniformFloat(const char* name, float value) const;
    void setUniformInt(const char* name, int value) const;
};

// Allocated by the start-up sequence, filled by loadShaderProgram, never freed.
extern ShaderProgram* shaderProgram;

// Whole file read in text mode and NUL-terminated; null when missing, unreadable or empty.
// The caller frees the buffer with delete[].
char* readTextFile(const char* path);

// Compiles and links the program into *shaderProgram; ends the process with status 0 when a
// file is missing or a compiler writes any log at all.
void loadShaderProgram();
void checkShaderLog(GLhandleARB shader);
