// kestrane-import run as a user runs it, for the store tests: its status and everything it
// printed (both streams), and the bytes of the files it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ImportRun {
    int status = -1;
    std::string output;
};

inline ImportRun runImport(const std::vector<std::string>& arguments)
{
    std::string command = "'" KESTRANE_IMPORT_EXECUTABLE "'";
    for (const std::string& a : arguments)
        command += " '" + a + "'";
    ImportRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
