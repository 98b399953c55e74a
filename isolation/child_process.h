// Running code that hands untrusted bytes to C libraries in a child process, so that a crash,
// an abort, a runaway allocation or a hang there ends only the child. The child gets limits on
// its address space and its time, no core file and no file writes, and (when asked) a sandbox
// (sandbox.h); it talks back through three pipes: its standard output (console text, forwarded
// as it comes), its standard error (the libraries' own messages) and a channel of messages.
// What the messages mean is the caller's business; this module only carries them.
#pragma once

#include "isolation/sandbox.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

struct ChildLimits {
    size_t extraAddressSpaceBytes = size_t(1) << 30;   // on top of what the process already maps
    unsigned seconds = 120;                            // wall-clock time, then the child is killed
    SandboxRules sandbox;                              // entered before the work starts
};

// The child's end of the message channel.
class ChildChannel {
public:
    explicit ChildChannel(int fd)
        : fd(fd)
    {
    }
    // One message: a kind byte, a 64-bit length and the bytes.
    void send(char kind, const void* data, size_t size);
    void send(char kind, const std::string& text) { send(kind, text.data(), text.size()); }
private:
    // A message whose body follows in parts of exactly size bytes together.
    void begin(char kind, size_t size);
    void append(const void* data, size_t size);
    int fd;
};

// The parent's view of one message body while it arrives.
class MessageBody {
public:
    virtual ~MessageBody() = default;
    virtual size_t size() const = 0;
    // Reads exactly count bytes of the body; false when the child ended first or ran out of time.
    virtual bool read(void* target, size_t count) = 0;
};

// Thrown by a message handler to stop the child and refuse with this reason.
struct ChildRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ChildHandlers {
    std::function<void(const char* text, size_t size)> console;   // the child's standard output
    std::function<void(const char* text, size_t size)> errors;    // the child's standard error
    // Asked a few times a second while the child runs: true stops it ("it was cancelled").
    std::function<bool()> cancelled;
    // Every message in turn; a body it leaves unread is skipped.
    std::function<void(char kind, MessageBody& body)> message;
};

// Runs work in a child process and waits for it. Returns "" when the child finished normally
// (exit status 0), else why it did not, as a sentence fragment: "it crashed (segmentation
// fault)", "it aborted", "it ran out of its memory limit", "it took longer than 120 s",
// "it was cancelled".
// work reports its own failures as messages and then returns normally.
std::string runInChild(const std::function<void(ChildChannel&)>& work, const ChildLimits& limits,
    const ChildHandlers& handlers);

// The cause runInChild gives when handlers.cancelled stopped the child.
inline const char* const childCancelledCause = "it was cancelled";

// The bytes the process maps now (its virtual size), 0 when the system does not say.
size_t mappedBytesNow();
