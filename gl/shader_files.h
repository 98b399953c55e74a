// Finding and reading the shader files, volvis.vert and volvis.frag with the stage files it
// includes (gl/shader_stages.h). Plain files, no GL.
// A "shaders" folder in the working directory is the only place looked in, complete or not.
// Without one, the program looks where it was built or installed: shaders/ beside the
// executable (the build tree links it there), then the data folder that cmake --install
// fills, first relative to the executable (an installed tree moved elsewhere), then at the
// install prefix the build was configured with.
#pragma once

#include <string>
#include <vector>

struct ShaderPlaces {
    bool workingDirectoryHasShaders = false;   // anything named "shaders", a broken link too
    std::string executableDirectory;           // empty when unknown
    std::string dataDirectoryFromExecutable;   // e.g. "../share/kestrane"
    std::string installedDataDirectory;        // e.g. "/usr/local/share/kestrane"
};

// The folders to look in, in order, each once.
std::vector<std::string> shaderFolders(const ShaderPlaces& places);

// This process's places: its working directory, /proc/self/exe and the install layout of
// its build.
ShaderPlaces shaderPlacesOfThisProcess();

struct ShaderSources {
    bool found = false;
    std::string vertex;
    std::string fragment;                    // volvis.frag with its stages in place
    std::vector<std::string> fragmentFiles;  // by source-string number: volvis.frag, the stages
    std::vector<std::string> foldersTried;   // up to the one they came from, if any
    std::vector<std::string> stagesMissing;  // per folder tried: the stage it lacked, if that was all
};

// Both files, and the stages volvis.frag includes, from the first of the folders that holds them all.
ShaderSources readShaderSources(const std::vector<std::string>& folders);

// One line per folder tried, on the error stream.
void reportFoldersTried(const ShaderSources& sources);

// Whole file read in text mode and NUL-terminated; null when missing, unreadable or empty.
// The caller frees the buffer with delete[].
char* readTextFile(const char* path);
