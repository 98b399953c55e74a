// Command-line options of the form -key value; only "datafile" is used.
#pragma once

#include <map>
#include <string>

struct CommandLineArguments {
    // Stays when argc is 0; otherwise argv[0] replaces it.
    std::string programName = "Kestrane.exe";
    // Trimmed keys without their first dash; a repeated key keeps its last value.
    std::map<std::string, std::string> options;

    CommandLineArguments() = default;
    CommandLineArguments(const CommandLineArguments&) = default;
    CommandLineArguments& operator=(const CommandLineArguments& other);
};

extern const char* const trimCharacters;   // "\n\r\t "

std::string trimLeft(const std::string& set, const std::string& text);
std::string trimRight(const std::string& set, const std::string& text);
std::string trim(const std::string& set, const std::string& text);
CommandLineArguments parseCommandLine(int argc, const char* const* argv);

extern CommandLineArguments commandLineArguments;
bool hasOption(const std::string& key);
// Empty for a missing key and for an empty value alike; hasOption tells the two apart.
std::string getOption(const std::string& key);
