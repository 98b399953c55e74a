// The fragment shader in stage files: volvis.frag names them in order with lines
// `#include "volvis/stage.glsl"` (paths relative to its folder), and the host puts each file's text in
// place of its line. Each file is a source string of its own number (volvis.frag 0, the stages from
// 1 in order), and "#line" directives keep every file's own line numbers, so that a compiler's
// "N:LINE(COL)" names it once the log has the file names back (withFileNames). Only volvis.frag
// includes; an include line in a stage reaches the compiler, which refuses it. (Mesa's
// preprocessor counts the lines after a "#line" one short in its own messages, as in GLSL 3.30;
// its compiler, as the shader's version 1.30 says.) Plain text, no GL.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A shader's text as the compiler gets it, and the file of each source-string number.
struct StagedSource {
    std::string text;
    std::vector<std::string> files;
};

// The stage files that source names, in order (each once, as written).
std::vector<std::string> includedStages(const std::string& source);

// source with every include line replaced by the named stage's text, which readStage gives (false:
// it cannot); mainName is source's own file. On a stage that cannot be read: false, and missing
// names it.
bool joinStages(const std::string& source, const std::string& mainName,
    const std::function<bool(const std::string& stage, std::string& text)>& readStage, StagedSource& joined,
    std::string& missing);

// A "#line" directive (with its line end) after which the compiler counts the next line as line in
// source string sourceString (none: the current one). Before GLSL 3.30 the directive names the
// line before the next one; source's first line says which version it is written in.
std::string lineDirective(const std::string& source, int line, int sourceString = -1);

// A compiler log with each message's leading source-string number ("3:12(5): error ...", or
// "3(12) : ...") replaced by the name of that file; other lines and numbers as they were.
std::string withFileNames(const std::string& log, const std::vector<std::string>& files);
