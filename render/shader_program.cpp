/*
 * Builds one GLSL program from two source files and wraps binding it and setting its uniforms.
 * loadShaderProgram reads both texts, hands them to GL, compiles each and checks its log, then
 * attaches and links. The global pointer must already refer to an allocated ShaderProgram, since
 * loading writes through it. An unreadable source or a compiler log ends the process, so linking
 * is reached only when neither happened.
 */
#include "render/shader_program.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

ShaderProgram* shaderProgram = nullptr;

void ShaderProgram::bind() const { glUseProgramObjectARB(program); }

void ShaderProgram::unbind() const { glUseProgramObjectARB(0); }

void ShaderProgram::setUniformFloat(const char* name, float value) const
{
    // glUniform acts on the program in use, so bind must come first even though the lookup names
    // the program. A name with no active uniform gives location -1, which GL silently ignores.
    glUniform1fARB(glGetUniformLocationARB(program, name), value);
}

void ShaderProgram::setUniformInt(const char* name, int value) const
{
    glUniform1iARB(glGetUniformLocationARB(program, name), value);
}

// Text mode on this platform does not translate line ends: turn CR LF into LF here, as a
// text stream would, so shader sources look the same whatever editor saved them.
static size_t dropCarriageReturns(char* text, size_t count)
{
    // Compacts in place: out never passes i, so no unread character is overwritten. A lone CR
    // stays; a, CR, LF, b becomes a, LF, b and 3 is returned.
    size_t out = 0;
    for (size_t i = 0; i < count; ++i) {
        if (text[i] == '\r' && i + 1 < count && text[i + 1] == '\n')
            continue;
        text[out++] = text[i];
    }
    return out;
}

char* readTextFile(const char* path)
{
    if (path == nullptr)
        return nullptr;
    FILE* file = std::fopen(path, "rt");
    if (file == nullptr)
        return nullptr;
    char* text = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long length = std::ftell(file);
        std::rewind(file);
        // A directory opens too, and reports a length of LONG_MAX: no buffer for that.
        if (length >= 1 && length < LONG_MAX)
            text = new (std::nothrow) char[static_cast<size_t>(length) + 1];
        if (text != nullptr) {
            // The read may return fewer bytes than length and dropping CRs can shrink the text
            // further, so the terminator goes at the final count. The extra byte allocated above
            // leaves room for it when nothing shrinks.
            size_t count = std::fread(text, 1, static_cast<size_t>(length), file);
            if (std::ferror(file)) {
                delete[] text;
                text = nullptr;
            } else {
                count = dropCarriageReturns(text, count);
                text[count] = '\0';
            }
        }
    }
    std::fclose(file);
    return text;
}

static void printLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void checkShaderLog(GLhandleARB shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating NUL, so only a value above 1 means there is
    // text.
    if (length > 1) {
        char* log = new char[length];
        GLsizei written = 0;
        glGetInfoLogARB(shader, length, &written, log);
        std::printf("compiler_log:\n%s", log);
        std::fflush(stdout);
        std::exit(0);
    }
    std::printf("compiling succeed!\n");
    std::fflush(stdout);
}

void loadShaderProgram()
{
    printLine("Loading Shaders... ");
    ShaderProgram& sp = *shaderProgram;
    sp.vertexShader = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    sp.fragmentShader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);

    char* vertexText = readTextFile("shaders/volvis.vert");
    char* fragmentText = readTextFile("shaders/volvis.frag");
    std::printf("vertexShader: %u\n", static_cast<unsigned>(sp.vertexShader));
    std::printf("fragmentShader: %u\n", static_cast<unsigned>(sp.fragmentShader));
    std::fflush(stdout);
    if (vertexText == nullptr || fragmentText == nullptr) {
        printLine("Could not load shaders!");
        std::exit(0);
    }

    const GLcharARB* vertexSource = vertexText;
    const GLcharARB* fragmentSource = fragmentText;
    // The null length array marks the sources as NUL-terminated. GL copies them during the call,
    // so both buffers can be freed before compiling.
    glShaderSourceARB(sp.vertexShader, 1, &vertexSource, nullptr);
    glShaderSourceARB(sp.fragmentShader, 1, &fragmentSource, nullptr);
    delete[] vertexText;
    delete[] fragmentText;

    printLine("Compiling vertex shader: ");
    glCompileShaderARB(sp.vertexShader);
    checkShaderLog(sp.vertexShader);
    printLine("Compiling fragment shader: ");
    glCompileShaderARB(sp.fragmentShader);
    checkShaderLog(sp.fragmentShader);

    sp.program = glCreateProgramObjectARB();
    glAttachObjectARB(sp.program, sp.vertexShader);
    glAttachObjectARB(sp.program, sp.fragmentShader);
    glLinkProgramARB(sp.program);
}
