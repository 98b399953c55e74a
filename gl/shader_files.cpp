/*
 * Works out where the shader files may lie, reads them and joins the fragment stages into one
 * text. The places of the process become a list of folders, which readShaderSources tries in order
 * until one gives a complete set. It records each attempt, so that reportFoldersTried can explain
 * a failure afterwards. Missing files are reported through return values, not exceptions, and no
 * state is kept between calls.
 */
#include "gl/shader_files.h"

#include "gl/shader_stages.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#if !defined(KESTRANE_DATA_FROM_BIN) || !defined(KESTRANE_INSTALLED_DATA_DIR)
#error "the build names the data folder of an installation (gl/CMakeLists.txt)"
#endif

namespace fs = std::filesystem;

std::vector<std::string> shaderFolders(const ShaderPlaces& places)
{
    if (places.workingDirectoryHasShaders)
        return {"shaders"};
    std::vector<fs::path> bases;
    if (!places.executableDirectory.empty()) {
        bases.push_back(places.executableDirectory);
        bases.push_back(fs::path(places.executableDirectory) / places.dataDirectoryFromExecutable);
    }
    if (!places.installedDataDirectory.empty())
        bases.push_back(places.installedDataDirectory);
    std::vector<std::string> folders;
    for (const fs::path& base : bases) {
        // Normalised so that two spellings of one folder compare equal: /usr/local/bin with
        // ../share/kestrane gives /usr/local/share/kestrane/shaders, the same as an install prefix
        // of /usr/local, and is listed once. This works on the text alone and does not resolve
        // links.
        const std::string folder = (base / "shaders").lexically_normal().string();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

ShaderPlaces shaderPlacesOfThisProcess()
{
    ShaderPlaces places;
    std::error_code statusError, linkError;
    // symlink_status looks at the link itself, not its target, so a broken link counts as present.
    // The error code keeps a failure from throwing.
    places.workingDirectoryHasShaders = fs::exists(fs::symlink_status("shaders", statusError));
    const fs::path executable = fs::read_symlink("/proc/self/exe", linkError);
    // On failure the directory stays empty, which shaderFolders takes as unknown and leaves out
    // both places derived from it.
    if (!linkError)
        places.executableDirectory = executable.parent_path().string();
    places.dataDirectoryFromExecutable = KESTRANE_DATA_FROM_BIN;
    places.installedDataDirectory = KESTRANE_INSTALLED_DATA_DIR;
    return places;
}

// text is changed only on success.
static bool readShaderFile(const std::string& folder, const char* name, std::string& text)
{
    std::unique_ptr<char[]> content(readTextFile((fs::path(folder) / name).c_str()));
    if (content == nullptr)
        return false;
    text = content.get();
    return true;
}

// volvis.frag's stages from its folder, in place of its include lines.
static bool joinFragmentStages(const std::string& folder, ShaderSources& sources, std::string& missing)
{
    // Joined into an object of its own: sources.fragment is the input, and it is replaced only
    // once every stage has been found.
    StagedSource joined;
    const auto readStage = [&](const std::string& stage, std::string& text) {
        return readShaderFile(folder, stage.c_str(), text);
    };
    if (!joinStages(sources.fragment, "volvis.frag", readStage, joined, missing))
        return false;
    sources.fragment = joined.text;
    sources.fragmentFiles = joined.files;
    return true;
}

ShaderSources readShaderSources(const std::vector<std::string>& folders)
{
    ShaderSources sources;
    for (const std::string& folder : folders) {
        sources.foldersTried.push_back(folder);
        std::string missingStage;
        // The order matters: stages are looked for only when both main files were read, so a name
        // in missingStage means that the stage was what this folder lacked. After a failure the
        // texts may hold parts of a folder that was given up, so they count only when found is
        // true.
        sources.found = readShaderFile(folder, "volvis.vert", sources.vertex) &&
            readShaderFile(folder, "volvis.frag", sources.fragment) &&
            joinFragmentStages(folder, sources, missingStage);
        // Pushed for the successful folder too, where it is empty, to keep this list in step with
        // foldersTried; reportFoldersTried uses one index for both.
        sources.stagesMissing.push_back(missingStage);
        if (sources.found)
            break;
    }
    return sources;
}

void reportFoldersTried(const ShaderSources& sources)
{
    for (size_t i = 0; i < sources.foldersTried.size(); ++i) {
        const char* folder = sources.foldersTried[i].c_str();
        const std::string& stage = sources.stagesMissing[i];
        if (stage.empty())
            std::fprintf(stderr, "Looked for volvis.vert and volvis.frag in %s\n", folder);
        else
            std::fprintf(stderr, "Looked for %s, which volvis.frag includes, in %s\n", stage.c_str(), folder);
    }
    std::fflush(stderr);
}

// Text mode on this platform does not translate line ends: turn CR LF into LF here, as a
// text stream would, so shader sources look the same whatever editor saved them.
static size_t dropCarriageReturns(char* text, size_t count)
{
    // Compacts in place; out cannot overtake i, so nothing unread is overwritten. "a\r\nb" goes
    // from 4 characters to 3, while a CR without an LF after it stays.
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
    // Stays null, and so becomes the result, when seeking fails, the length is unusable, memory
    // runs out or reading fails; the file is closed in each of these cases.
    char* text = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long length = std::ftell(file);
        std::rewind(file);
        // A directory opens too, and reports a length of LONG_MAX: no buffer for that.
        if (length >= 1 && length < LONG_MAX)
            text = new (std::nothrow) char[static_cast<size_t>(length) + 1];
        if (text != nullptr) {
            size_t count = std::fread(text, 1, static_cast<size_t>(length), file);
            if (std::ferror(file)) {
                delete[] text;
                text = nullptr;
            } else {
                count = dropCarriageReturns(text, count);
                // count is at most length, even after the CRs are dropped, so the end mark fits in
                // the extra byte allocated.
                text[count] = '\0';
            }
        }
    }
    std::fclose(file);
    return text;
}
