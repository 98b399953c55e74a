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

void limitChild(const ChildLimits& limits)
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);    // a hostile file leaves no core file behind
    setrlimit(RLIMIT_FSIZE, &none);   // the readers only read; pipes are not files
    if (const size_t mapped = mappedBytesNow(); mapped > 0) {
        const rlimit space{mapped + limits.extraAddressSpaceBytes, mapped + limits.extraAddressSpaceBytes};
        setrlimit(RLIMIT_AS, &space);
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlive the program that waits for it
}

[[noreturn]] void runChild(const std::function<void(ChildChannel&)>& work, const ChildLimits& limits,
    Pipe& console, Pipe& messages)
{
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::signal(signal, SIG_DFL);
    limitChild(limits);
    ::dup2(console.write, STDOUT_FILENO);
    ChildChannel channel(messages.write);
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

// The parent's end: messages read in order while the console text is forwarded, all under
// one deadline.
class ChildPipes {
public:
    ChildPipes(int console, int messages, const ChildHandlers& handlers, Clock::time_point deadline)
        : consoleFd(console)
        , messageFd(messages)
        , handlers(handlers)
        , deadline(deadline)
    {
    }
    ~ChildPipes()
    {
        if (consoleFd >= 0)
            ::close(consoleFd);
    }
    ChildPipes(const ChildPipes&) = delete;
    ChildPipes& operator=(const ChildPipes&) = delete;
    bool timedOut = false;

    // Exactly count bytes from the message pipe; false at its end or at the deadline.
    bool readMessageBytes(void* target, size_t count)
    {
        char* bytes = static_cast<char*>(target);
        while (count > 0) {
            if (!waitForMessageBytes())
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

    // The console's remaining text, until the child closes it.
    void drainConsole()
    {
        while (consoleFd >= 0 && !timedOut) {
            pollfd poll{consoleFd, POLLIN, 0};
            if (!pollUntilDeadline(&poll, 1))
                return;
            forwardConsole();
        }
    }

private:
    int consoleFd;
    int messageFd;
    const ChildHandlers& handlers;
    Clock::time_point deadline;

    bool pollUntilDeadline(pollfd* fds, nfds_t count)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                return false;
            }
            const int ready = ::poll(fds, count, int(std::min<long long>(left.count(), 1000)));
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    void forwardConsole()
    {
        char text[4096];
        const ssize_t n = ::read(consoleFd, text, sizeof text);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            ::close(consoleFd);
            consoleFd = -1;
            return;
        }
        if (handlers.console)
            handlers.console(text, size_t(n));
    }

    bool waitForMessageBytes()
    {
        for (;;) {
            pollfd fds[2] = {{messageFd, POLLIN, 0}, {consoleFd, POLLIN, 0}};
            if (!pollUntilDeadline(fds, consoleFd >= 0 ? 2 : 1))
                return false;
            if (consoleFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP)))
                forwardConsole();
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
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

std::string runInChild(
    const std::function<void(ChildChannel&)>& work, const ChildLimits& limits, const ChildHandlers& handlers)
{
    Pipe console, messages;
    if (!console.open() || !messages.open())
        return std::string("it could not be started (") + std::strerror(errno) + ")";
    std::fflush(stdout);   // what is buffered now is the parent's to print, once
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0)
        return std::string("it could not be started (") + std::strerror(errno) + ")";
    if (child == 0)
        runChild(work, limits, console, messages);
    Pipe::closeEnd(console.write);
    Pipe::closeEnd(messages.write);
    ChildPipes pipes(console.read, messages.read, handlers, Clock::now() + std::chrono::seconds(limits.seconds));
    console.read = -1;   // ChildPipes closes it at its end
    try {
        readMessages(pipes, handlers);
        pipes.drainConsole();
    } catch (...) {
        ::kill(child, SIGKILL);
        reap(child);
        throw;
    }
    if (pipes.timedOut)
        ::kill(child, SIGKILL);
    return causeOf(reap(child), pipes.timedOut, limits);
}
