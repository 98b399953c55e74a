// Directory listing for the panel's file browser: the parent entry, then folders, then
// files, each group sorted by name.
#pragma once

#include <string>
#include <vector>

struct BrowserEntry {
    std::string name;   // as passed to chdir or reported as the chosen file
    bool directory = false;
    std::string display() const { return directory ? name + "/" : name; }
};

// Entries of dir; an unreadable directory gives only the parent entry.
std::vector<BrowserEntry> listDirectoryEntries(const std::string& dir);
