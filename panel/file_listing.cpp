/*
 * Reads one directory, splits its entries into folders and files, sorts each group by name in byte
 * order (so "Z" comes before "a") and joins them behind a ".." entry.
 */
#include "panel/file_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<BrowserEntry> listDirectoryEntries(const std::string& dir)
{
    std::vector<BrowserEntry> folders, files;
    std::error_code error;
    fs::directory_iterator it(dir, error), end;
    // An error on opening or advancing ends the loop without an exception, and the entries read so
    // far are kept.
    for (; !error && it != end; it.increment(error)) {
        BrowserEntry entry;
        entry.name = it->path().filename().string();
        std::error_code typeError;
        entry.directory = it->is_directory(typeError);   // follows links, as chdir does
        (entry.directory ? folders : files).push_back(entry);
    }
    auto byName = [](const BrowserEntry& a, const BrowserEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);

    std::vector<BrowserEntry> result;
    result.push_back(BrowserEntry{"..", true});
    result.insert(result.end(), folders.begin(), folders.end());
    result.insert(result.end(), files.begin(), files.end());
    return result;
}
