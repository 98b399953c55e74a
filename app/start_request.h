// What the command line asks of a start beyond its -key value pairs: usage or the version
// instead of a window, the one path named without -datafile, and the options nobody reads.
// The pairs themselves are parsed by command_line.h; this module only looks at the same tokens.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class StartAction { Run, Usage, Version };

struct StartRequest {
    StartAction action = StartAction::Run;
    std::string pathArgument;                 // a lone non-option token naming an existing path
    std::vector<std::string> unknownOptions;  // as given, "-foo"
};

// The keys the viewer reads; any other -key is named as unknown.
extern const char* const knownOptionKeys[];

// Walks the tokens as parseCommandLine does (a key's value is never a token of its own):
// "-h", "--help" or "--version" in a token's place choose usage or the version; a single token
// that is no option and names an existing file or folder (trimmed as a value is) is kept when
// there is no -datafile. GLUT's own options (-display ...) are gone from argv when this runs
// after glutInit.
StartRequest readStartRequest(int argc, const char* const* argv,
    const std::function<bool(const std::string&)>& pathExists);

// The value of -series: a whole number from 1 (the N-th series listed); false for anything else.
bool parseSeriesNumber(const std::string& text, int& number);

extern const char* const viewerUsage;
std::string viewerVersionLine();
