/*
 * Turns the argument list into a program name and a map of options, and answers lookups by key.
 * parseCommandLine only returns its result: hasOption and getOption read the global
 * commandLineArguments, so they find nothing until a caller assigns the result to it.
 */
#include "app/command_line.h"

const char* const trimCharacters = "\n\r\t ";

CommandLineArguments commandLineArguments;

CommandLineArguments& CommandLineArguments::operator=(const CommandLineArguments& other)
{
    programName = other.programName;
    if (this != &other)
        options = other.options;
    return *this;
}

std::string trimLeft(const std::string& set, const std::string& text)
{
    size_t start = text.find_first_not_of(set);
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string trimRight(const std::string& set, const std::string& text)
{
    size_t end = text.find_last_not_of(set);
    return end == std::string::npos ? text : text.substr(0, end + 1);
}

std::string trim(const std::string& set, const std::string& text)
{
    // Left first: a text made up of set characters alone is then already empty, while trimRight by
    // itself would return it unchanged.
    return trimRight(set, trimLeft(set, text));
}

CommandLineArguments parseCommandLine(int argc, const char* const* argv)
{
    CommandLineArguments result;
    if (argc <= 0)
        return result;
    result.programName = argv[0];
    for (int i = 1; i < argc; ++i) {
        std::string token = trim(trimCharacters, argv[i]);
        if (token.size() > 1 && token[0] == '-') {
            std::string key = trim(trimCharacters, token.substr(1));
            // The next token is the value even when it starts with a dash, so "-a -b 5" gives a =
            // "-b" and skips the 5; a key at the very end has no value and is dropped.
            if (i < argc - 1) {
                result.options[key] = trim(trimCharacters, argv[i + 1]);
                ++i;
            }
        }
    }
    return result;
}

bool hasOption(const std::string& key) { return commandLineArguments.options.count(key) != 0; }

std::string getOption(const std::string& key)
{
    auto found = commandLineArguments.options.find(key);
    return found == commandLineArguments.options.end() ? std::string() : found->second;
}
