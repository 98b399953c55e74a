/*
 * Compiles the shaders into one full program and a set of specialised ones, and keeps their
 * uniforms the same, so that drawing can switch between them at any time. A setter stores the
 * value on the host, writes it to every program and then makes current the one that the present
 * choice selects. A change of layout recompiles the fragment stages, relinks and sends the stored
 * values again. loadShaderProgram needs shaderProgram to point to an object and a GL context to be
 * current.
 */
#include "gl/shader_program.h"

#include "core/console.h"
#include "core/still_frames.h"
#include "gl/shader_constants.h"
#include "gl/shader_files.h"
#include "gl/shader_stages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

ShaderProgram* shaderProgram = nullptr;

// Falls back to the full program when specialisation is off or the chosen variant has not been
// built.
GLhandleARB ShaderProgram::current() const
{
    const GLhandleARB variant = variantPrograms[static_cast<int>(variantFor(choice))];
    return specialised && variant != 0 ? variant : program;
}

// The bracket is a flag, not a count: one unbind ends it, however many binds came before.
void ShaderProgram::bind()
{
    bound = true;
    glUseProgramObjectARB(current());
}

void ShaderProgram::unbind()
{
    bound = false;
    glUseProgramObjectARB(0);
}

// Sets the uniform in every program that has it (each must be current for that), then makes
// current again the program the (possibly new) choice selects, or none outside a bracket.
template <class Set> void ShaderProgram::setEverywhere(Set set)
{
    set(program);
    // A handle of 0 is a variant not built yet.
    for (GLhandleARB variant : variantPrograms)
        if (variant != 0)
            set(variant);
    glUseProgramObjectARB(bound ? current() : 0);
}

// Answers from the host's copy without asking GL; a name that was never set gives 0.
float ShaderProgram::floatValue(const std::string& name) const
{
    const auto found = floatValues.find(name);
    return found == floatValues.end() ? 0.0f : found->second;
}

int ShaderProgram::intValue(const std::string& name) const
{
    const auto found = intValues.find(name);
    return found == intValues.end() ? 0 : found->second;
}

// The stored copy is what restoreUniformValues sends after a relink. A program without this
// uniform yields location -1, which GL ignores silently, so the variants need not all use it.
void ShaderProgram::setUniformFloat(const char* name, float value)
{
    floatValues[name] = value;
    setEverywhere([&](GLhandleARB p) {
        glUseProgramObjectARB(p);
        glUniform1fARB(glGetUniformLocationARB(p, name), value);
    });
}

// Takes the upper left 3x3 of a column-major 4x4 matrix: column 1, row 2 is element 6 of the input
// and element 5 of m.
void ShaderProgram::setUniformMatrix3(const char* name, const float* matrix16)
{
    std::array<float, 9> m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[size_t(column * 3 + row)] = matrix16[column * 4 + row];
    // Sent with every frame: the programs are only touched when it changes.
    const auto last = matrixValues.find(name);
    if (last == matrixValues.end() || last->second != m)
        setMatrix3(name, m);
}

void ShaderProgram::setMatrix3(const char* name, const std::array<float, 9>& m)
{
    matrixValues[name] = m;
    setEverywhere([&](GLhandleARB p) {
        glUseProgramObjectARB(p);
        glUniformMatrix3fvARB(glGetUniformLocationARB(p, name), 1, GL_FALSE, m.data());
    });
}

void ShaderProgram::setUniformInt(const char* name, int value)
{
    // The choice has to be updated first, because setEverywhere ends by making current the program
    // that it selects.
    updateProgramChoice(choice, name, value);
    intValues[name] = value;
    setEverywhere([&](GLhandleARB p) {
        glUseProgramObjectARB(p);
        glUniform1iARB(glGetUniformLocationARB(p, name), value);
    });
}

// The settings' way to the program (the passes set their own uniforms directly): each changes
// the picture, so the still frames start again.
template <class Value>
static void sendUniform(const char* name, Value value, void (ShaderProgram::*set)(const char*, Value))
{
    // Without a program there is nothing to set, and the still frames are not restarted either.
    if (shaderProgram == nullptr)
        return;
    shaderProgram->bind();
    (shaderProgram->*set)(name, value);
    shaderProgram->unbind();
    stillFrames.restart();
}

void sendUniformInt(const char* name, int value)
{
    sendUniform(name, value, &ShaderProgram::setUniformInt);
}

void sendUniformFloat(const char* name, float value)
{
    sendUniform(name, value, &ShaderProgram::setUniformFloat);
}

// Any log text at all, a warning included, ends the run. Its messages name the files of the
// source strings they point into.
static void exitOnShaderLog(GLhandleARB shader, const std::vector<std::string>& files)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length counts the closing NUL, so 1 is an empty log and 0 is none.
    if (length > 1) {
        char* log = new char[length];
        GLsizei written = 0;
        glGetInfoLogARB(shader, length, &written, log);
        std::printf("compiler_log:\n%s", withFileNames(log, files).c_str());
        std::fflush(stdout);
        std::exit(EXIT_FAILURE);
    }
}

void checkShaderLog(GLhandleARB shader, const std::vector<std::string>& files)
{
    // Does not return if there is a log, so the success line below is printed only for an empty
    // one.
    exitOnShaderLog(shader, files);
    std::printf("compiling succeed!\n");
    std::fflush(stdout);
}

static void compileSource(GLhandleARB shader, const std::string& source)
{
    const GLcharARB* text = source.c_str();
    glShaderSourceARB(shader, 1, &text, nullptr);
    glCompileShaderARB(shader);
}

// The shaders stay attached, so after they are recompiled it is enough to link the same program
// again, as useLayout does.
static GLhandleARB linkedProgram(GLhandleARB vertexShader, GLhandleARB fragmentShader)
{
    GLhandleARB program = glCreateProgramObjectARB();
    glAttachObjectARB(program, vertexShader);
    glAttachObjectARB(program, fragmentShader);
    glLinkProgramARB(program);
    return program;
}

// The fragment stage as the full program and as every specialised one, each with the
// constants it shares with the host; a log of any of them ends the run.
static void compileFragmentStages(ShaderProgram& sp)
{
    // The variants are derived from this text with the constants already in it, so all programs
    // agree on them.
    const std::string source = withShaderConstants(sp.fragmentSource, sp.layout);
    compileSource(sp.fragmentShader, source);
    exitOnShaderLog(sp.fragmentShader, sp.fragmentFiles);
    for (int v = 0; v < shaderVariantCount; ++v) {
        // Created on the first run only. Later runs compile into the same object, which is the one
        // attached to the variant's program.
        if (sp.variantShaders[v] == 0)
            sp.variantShaders[v] = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
        compileSource(sp.variantShaders[v], specialisedSource(source, static_cast<ShaderVariant>(v)));
        exitOnShaderLog(sp.variantShaders[v], sp.fragmentFiles);
    }
}

// Each setter writes back to the map being walked, but under a name that is already there, so
// nothing is inserted and the loop stays valid. Matrices go through setMatrix3, since
// setUniformMatrix3 would find the value unchanged and send nothing.
void ShaderProgram::restoreUniformValues()
{
    for (const auto& [name, value] : intValues)
        setUniformInt(name.c_str(), value);
    for (const auto& [name, value] : floatValues)
        setUniformFloat(name.c_str(), value);
    for (const auto& [name, m] : matrixValues)
        setMatrix3(name.c_str(), m);
}

void ShaderProgram::useSlabLayout(const SlabLayout& slabs)
{
    ProgramLayout wanted = layout;
    wanted.slabs = slabs;
    useLayout(wanted);
}

void ShaderProgram::useOverlay(bool overlay)
{
    ProgramLayout wanted = layout;
    wanted.overlay = overlay;
    useLayout(wanted);
}

void ShaderProgram::useLayout(const ProgramLayout& wanted)
{
    // Recompiling every program is slow, so an equal layout is left alone. Before the sources are
    // loaded the request is dropped and layout keeps its value.
    if (wanted == layout || fragmentSource.empty())
        return;
    // Set before compiling, because compileFragmentStages takes the constants from it.
    layout = wanted;
    compileFragmentStages(*this);
    glLinkProgramARB(program);
    for (GLhandleARB variant : variantPrograms)
        glLinkProgramARB(variant);
    // Linking resets all uniforms to zero, so this must come after the last link.
    restoreUniformValues();
    glUseProgramObjectARB(bound ? current() : 0);
}

void loadShaderProgram()
{
    printLine("Loading Shaders... ");
    ShaderProgram& sp = *shaderProgram;
    sp.vertexShader = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    sp.fragmentShader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);

    const ShaderSources sources = readShaderSources(shaderFolders(shaderPlacesOfThisProcess()));
    std::printf("vertexShader: %u\n", static_cast<unsigned>(sp.vertexShader));
    std::printf("fragmentShader: %u\n", static_cast<unsigned>(sp.fragmentShader));
    std::fflush(stdout);
    if (!sources.found) {
        reportFoldersTried(sources);
        printLine("Could not load shaders!");
        std::exit(EXIT_FAILURE);
    }
    const std::string& vertexSource = sources.vertex;
    sp.fragmentSource = sources.fragment;
    sp.fragmentFiles = sources.fragmentFiles;

    printLine("Compiling vertex shader: ");
    compileSource(sp.vertexShader, vertexSource);
    checkShaderLog(sp.vertexShader, {"volvis.vert"});
    printLine("Compiling fragment shader: ");
    // Checks the logs of the full shader and of every variant itself; the check after it finds the
    // full one's log empty and prints the success line.
    compileFragmentStages(sp);
    checkShaderLog(sp.fragmentShader, sp.fragmentFiles);

    sp.program = linkedProgram(sp.vertexShader, sp.fragmentShader);
    // All variants share the one vertex shader, so only fragment stages are compiled per variant.
    for (int v = 0; v < shaderVariantCount; ++v)
        sp.variantPrograms[v] = linkedProgram(sp.vertexShader, sp.variantShaders[v]);
}
