// Opening files named by the user for reading: only regular files, and never in a way that can
// block (a FIFO without a writer, a device or a socket is refused before anything is read).
// Used by the volume reader, its side file and the options reader.
#pragma once

#include <cstddef>
#include <string>

// A descriptor open for reading on the regular file at path, in blocking mode again once it is
// known to be regular; -1 with reason set (for example "'a.dat' is not a regular file (a FIFO)").
int openRegularFile(const std::string& path, std::string& reason);

// The whole content of the regular file at path, refused when it holds more than maxBytes.
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& content, std::string& reason);
