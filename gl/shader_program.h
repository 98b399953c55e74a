// The GLSL programs: built once at start-up from volvis.vert and volvis.frag with its stages (where
// gl/shader_files.h finds them); every uniform update is a bind / setters / unbind bracket
// with locations looked up by name on each call.
// `program` holds every pass and method and chooses by its uniforms; beside it one
// specialised program per pass and method (shader_variants.h) carries only its own code.
// bind makes current the specialised program that the choice uniforms select, and every
// uniform set reaches all programs, so whichever draws next sees the same values.
#pragma once

#include "gl/shader_constants.h"
#include "gl/shader_variants.h"

#include <GL/glew.h>

#include <array>
#include <map>
#include <string>
#include <vector>

struct ShaderProgram {
    GLhandleARB program;
    GLhandleARB fragmentShader;
    GLhandleARB vertexShader;

    void bind();
    void unbind();
    void setUniformFloat(const char* name, float value);
    void setUniformInt(const char* name, int value);
    // A mat3 from the upper-left 3 x 3 of a column-major 4 x 4 matrix.
    void setUniformMatrix3(const char* name, const float* matrix16);
    // The value last set (0 before any).
    float floatValue(const std::string& name) const;
    int intValue(const std::string& name) const;

    // The specialised programs, by ShaderVariant; 0 until loadShaderProgram made them.
    GLhandleARB variantPrograms[shaderVariantCount] = {};
    GLhandleARB variantShaders[shaderVariantCount] = {};
    // false: bind uses `program` for everything (how the full program's pictures are compared).
    bool specialised = true;
    ProgramChoice choice;
    bool bound = false;

    // The program that bind makes current for the present choice.
    GLhandleARB current() const;

    // Compile every fragment stage again with the constants of this slab layout, or with or
    // without the overlay's code, when the programs have another; the uniforms keep the values
    // last set. End the process like loadShaderProgram on a compiler log.
    void useSlabLayout(const SlabLayout& layout);
    void useOverlay(bool overlay);
    ProgramLayout layout;
    std::string fragmentSource;   // volvis.frag as read with its stages, before any define is inserted
    std::vector<std::string> fragmentFiles;   // its source strings' files (gl/shader_stages.h)

private:
    void useLayout(const ProgramLayout& wanted);
    void restoreUniformValues();
    std::map<std::string, int> intValues;
    std::map<std::string, float> floatValues;
    std::map<std::string, std::array<float, 9>> matrixValues;
    template <class Set> void setEverywhere(Set set);
    void setMatrix3(const char* name, const std::array<float, 9>& m);
};

// Allocated by the start-up sequence, filled by loadShaderProgram, never freed.
extern ShaderProgram* shaderProgram;

// One uniform of shaderProgram in its own bind / unbind bracket; nothing before there is a
// program.
void sendUniformInt(const char* name, int value);
void sendUniformFloat(const char* name, float value);

// Compiles and links the program into *shaderProgram; ends the process with status 1 when a
// file is missing or a compiler writes any log at all.
void loadShaderProgram();
// files: the file of each source string the shader's messages may name.
void checkShaderLog(GLhandleARB shader, const std::vector<std::string>& files);
