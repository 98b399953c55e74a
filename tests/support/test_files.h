// Small file and failure helpers shared by the tests.
#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Every occurrence of key replaced by value.
inline std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file << content;
}

// The message of the Failure that action throws, or "(no failure)".
template <class Failure> std::string failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Failure& error) {
        return error.what();
    }
    return "(no failure)";
}
