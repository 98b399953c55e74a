#include "isolation/child_process.h"

#include "core/proc_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace {

using Clock = std::chrono::steady_clock;

// The exit status of a child whose allocation failed at its limit.
constexpr int outOfMemoryStatus = 125;

void writeAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(4);   // the parent stopped listening: nothing left to do
        bytes += n;
        size -= size_t(n);
    }
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool open()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void closeEnd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~Pipe()
    {
        closeEnd(read);
        closeEnd(write);
    }
};

// The exit status of a child whose sandbox could not be made.
constexpr int noSandboxStatus = 124;


void limitChild(const ChildLimits& limits)
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);    // a hostile file leaves no core file behind
    setrlimit(RLIMIT_FSIZE, &none);   // the readers only read; its pipes are not files
    if (const size_t mapped = mappedBytesNow(); mapped > 0) {
        const rlimit space{mapped + limits.extraAddressSpaceBytes, mapped + limits.extraAddressSpaceBytes};
        setrlimit(RLIMIT_AS, &space);
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlive the program that waits for it
}

[[noreturn]] void runChild(const std::function<void(ChildChannel&)>& work, const ChildLimits& limits,
    Pipe& console, Pipe& errors, Pipe& messages)
{
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::signal(signal, SIG_DFL);
    limitChild(limits);
    // Never the parent's standard error: a log file there would meet the file-size limit.
    ::dup2(console.write, STDOUT_FILENO);
    ::dup2(errors.write, STDERR_FILENO);
    int channelFd = messages.write;
    if (limits.sandbox.enabled && (channelFd = enterSandbox(limits.sandbox, messages.write)) < 0)
        _exit(noSandboxStatus);
    ChildChannel channel(channelFd);
    try {
        work(channel);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        _exit(outOfMemoryStatus);
    } catch (...) {
        std::fflush(stdout);
        _exit(3);
    }
    std::fflush(stdout);
    _exit(0);   // not exit(): the parent's atexit handlers (GL, the window) are not the child's
}

// The parent's end: messages read in order while the console text and the error text are
// forwarded, all under one deadline and the caller's cancel.
class ChildPipes {
public:
    ChildPipes(int console, int errors, int messages, const ChildHandlers& handlers, Clock::time_point deadline)
        : text{{console, &handlers.console}, {errors, &handlers.errors}}
        , messageFd(messages)
        , handlers(handlers)
        , deadline(deadline)
    {
    }
    ~ChildPipes()
    {
        for (TextStream& stream : text)
            if (stream.fd >= 0)
                ::close(stream.fd);
    }
    ChildPipes(const ChildPipes&) = delete;
    ChildPipes& operator=(const ChildPipes&) = delete;
    bool timedOut = false;
    bool cancelled = false;

    // Exactly count bytes from the message pipe; false at its end, the deadline or a cancel.
    bool readMessageBytes(void* target, size_t count)
    {
        char* bytes = static_cast<char*>(target);
        while (count > 0) {
            if (!waitFor(messageFd))
                return false;
            const ssize_t n = ::read(messageFd, bytes, count);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes += n;
            count -= size_t(n);
        }
        return true;
    }

    // The remaining text, until the child closes both streams.
    void drainText()
    {
        while (text[0].fd >= 0 || text[1].fd >= 0)
            if (!waitFor(-1))
                return;
    }

private:
    struct TextStream {
        int fd;
        const std::function<void(const char*, size_t)>* handler;
    };
    TextStream text[2];
    int messageFd;
    const ChildHandlers& handlers;
    Clock::time_point deadline;

    bool stopped()
    {
        if (handlers.cancelled && handlers.cancelled())
            cancelled = true;
        else if (Clock::now() >= deadline)
            timedOut = true;
        return cancelled || timedOut;
    }

    static void forward(TextStream& stream)
    {
        char bytes[4096];
        const ssize_t n = ::read(stream.fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            ::close(stream.fd);
            stream.fd = -1;
            return;
        }
        if (*stream.handler)
            (*stream.handler)(bytes, size_t(n));
    }

    // Forwards text until fd (-1 for none) has something; false when stopped or on an error.
    bool waitFor(int fd)
    {
        for (;;) {
            if (stopped())
                return false;
            pollfd fds[3] = {{text[0].fd, POLLIN, 0}, {text[1].fd, POLLIN, 0}, {fd, POLLIN, 0}};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            const int ready = ::poll(fds, 3, int(std::clamp<long long>(left.count(), 0, 50)));
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready <= 0)
                continue;
            for (int i = 0; i < 2; ++i)
                if (text[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    forward(text[i]);
            if (fd < 0 && text[0].fd < 0 && text[1].fd < 0)
                return true;
            if (fd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
                return true;
        }
    }
};

class PipeBody : public MessageBody {
public:
    PipeBody(ChildPipes& pipes, size_t size)
        : pipes(pipes)
        , total(size)
    {
    }
    size_t size() const override { return total; }
    bool read(void* target, size_t count) override
    {
        if (count > total - consumed)
            return false;
        consumed += count;
        return pipes.readMessageBytes(target, count);
    }
    bool skipRest()
    {
        char scrap[65536];
        while (consumed < total)
            if (!read(scrap, std::min(sizeof scrap, total - consumed)))
                return false;
        return true;
    }

private:
    ChildPipes& pipes;
    size_t total;
    size_t consumed = 0;
};

void readMessages(ChildPipes& pipes, const ChildHandlers& handlers)
{
    for (;;) {
        char header[9];
        if (!pipes.readMessageBytes(header, sizeof header))
            return;
        uint64_t size = 0;
        std::memcpy(&size, header + 1, sizeof size);
        PipeBody body(pipes, size_t(size));
        if (handlers.message)
            handlers.message(header[0], body);
        if (!body.skipRest())
            return;
    }
}

int reap(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string causeOf(int status, bool timedOut, const ChildLimits& limits)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == noSandboxStatus)
        return "its sandbox could not be made";
    if (timedOut)
        return "it took longer than " + std::to_string(limits.seconds) + " s";
    if (WIFEXITED(status) && WEXITSTATUS(status) == outOfMemoryStatus)
        return "it ran out of its memory limit";
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? std::string()
                                        : "it failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    if (!WIFSIGNALED(status))
        return "it stopped";
    switch (WTERMSIG(status)) {
    case SIGABRT:
        return "it aborted";
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
        return std::string("it crashed (") + strsignal(WTERMSIG(status)) + ")";
    case SIGXCPU:
        return "it ran out of its time limit";
    case SIGKILL:
        return "it was killed (out of memory)";
    default:
        return std::string("it was stopped by a signal (") + strsignal(WTERMSIG(status)) + ")";
    }
}

}   // namespace

void ChildChannel::begin(char kind, size_t size)
{
    char header[9];
    header[0] = kind;
    const uint64_t length = size;
    std::memcpy(header + 1, &length, sizeof length);
    writeAll(fd, header, sizeof header);
}

void ChildChannel::append(const void* data, size_t size) { writeAll(fd, data, size); }

void ChildChannel::send(char kind, const void* data, size_t size)
{
    begin(kind, size);
    append(data, size);
}

size_t mappedBytesNow()
{
    size_t bytes = 0;
    return procKilobytesField("/proc/self/status", "VmSize", bytes) ? bytes : 0;
}

// A closed standard descriptor would be taken by a pipe below, and the child's dup2 onto it
// would then close another of its pipes: each one stays open, on /dev/null if need be.
void keepStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDWR) != fd)
            return;
}

std::string runInChild(
    const std::function<void(ChildChannel&)>& work, const ChildLimits& limits, const ChildHandlers& handlers)
{
    keepStandardDescriptors();
    Pipe console, errors, messages;
    if (!console.open() || !errors.open() || !messages.open())
        return std::string("it could not be started (") + std::strerror(errno) + ")";
    std::fflush(stdout);   // what is buffered now is the parent's to print, once
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0)
        return std::string("it could not be started (") + std::strerror(errno) + ")";
    if (child == 0)
        runChild(work, limits, console, errors, messages);
    Pipe::closeEnd(console.write);
    Pipe::closeEnd(errors.write);
    Pipe::closeEnd(messages.write);
    ChildPipes pipes(console.read, errors.read, messages.read, handlers,
        Clock::now() + std::chrono::seconds(limits.seconds));
    console.read = errors.read = -1;   // ChildPipes closes them at its end
    try {
        readMessages(pipes, handlers);
        pipes.drainText();
    } catch (...) {
        ::kill(child, SIGKILL);
        reap(child);
        throw;
    }
    if (pipes.timedOut || pipes.cancelled)
        ::kill(child, SIGKILL);
    const int status = reap(child);
    return pipes.cancelled ? childCancelledCause : causeOf(status, pipes.timedOut, limits);
}
