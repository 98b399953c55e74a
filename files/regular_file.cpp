/*
 * Opens a path only if it leads to a regular file, and reads such a file whole up to a limit.
 * openRegularFile checks the type by path and again by descriptor, and readRegularFile builds on
 * it, gathering the content in blocks. Failures come back with a reason, and the caller of
 * openRegularFile must close the descriptor it gets.
 */
#include "files/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a plain file";
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string notRegular(const std::string& path, mode_t mode)
{
    return quoted(path) + " is not a regular file (" + kindOf(mode) + ")";
}

std::string systemFailure(const char* what, const std::string& path)
{
    return std::string(what) + " " + quoted(path) + ": " + std::strerror(errno);
}

}   // namespace

int openRegularFile(const std::string& path, std::string& reason)
{
    // Looked at before opening, so that no device is ever opened; checked again on the open
    // descriptor, so that nothing swapped in between is read either.
    struct stat info;
    // A failing stat is not reported here: the open below then gives the reason.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        reason = notRegular(path, info.st_mode);
        return -1;
    }
    // Without O_NONBLOCK, a FIFO put in place after the first check would hang the open until a
    // writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = systemFailure("Cannot open", path);
        return -1;
    }
    const bool examined = ::fstat(fd, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode)) {
        // The reason is built before close, which could change errno.
        reason = examined ? notRegular(path, info.st_mode) : systemFailure("Cannot examine", path);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& content, std::string& reason)
{
    const int fd = openRegularFile(path, reason);
    if (fd < 0)
        return false;
    content.clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = systemFailure("Cannot read", path);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Tested before appending, so content never exceeds maxBytes; a file of exactly maxBytes
        // passes. After a failure here, content keeps the blocks read so far.
        if (content.size() + size_t(n) > maxBytes) {
            reason = quoted(path) + " is larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
            break;
        }
        content.append(buffer, size_t(n));
    }
    ::close(fd);
    return ok;
}
