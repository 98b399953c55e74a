// The command line of kestrane-import and the whole run: arguments, reading the scan with the
// reader its format needs, converting it, and the messages and exit status of a failure.
#pragma once

#include "import/conversion.h"

#include <string>
#include <vector>

struct ImportArguments {
    std::string input;
    ConversionRequest request;
    bool help = false;
};

extern const char* const importUsage;

// Throws ImportError for anything but INPUT OUTPUT [--window LOW HIGH | --percentiles P1 P2]
// [--series N] (or --help), and for numbers that are not finite, LOW not below HIGH, or percentiles not
// 0 <= P1 < P2 <= 100.
ImportArguments parseImportArguments(const std::vector<std::string>& args);

// Runs the command: 0 after a conversion (or the help), 1 after printing
// "+ Error converting file." and the reason on the error stream.
int runImportCommand(const std::vector<std::string>& args);
