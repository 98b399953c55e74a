// The generators take the output file as their first argument; one that looks like an option
// ("--help", "-x") is never taken as a file name, so a call for help cannot leave a volume
// named "--help" behind.
#pragma once

#include <cstdio>
#include <cstring>

// Whether the argument is an option rather than a file (a lone "-" is neither here).
inline bool looksLikeOption(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0';
}

inline bool asksForHelp(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// Prints the usage line (to standard output when asked for) and gives the exit status: 0 for
// "--help" or "-h", else the tool's status for a bad call.
inline int answerOption(const char* argument, const char* usage, int badCallStatus)
{
    if (asksForHelp(argument)) {
        std::printf("%s", usage);
        return 0;
    }
    std::fprintf(stderr, "unknown option '%s'\n%s", argument, usage);
    return badCallStatus;
}
