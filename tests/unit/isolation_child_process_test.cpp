// The child process that scan readers run in: whatever ends it, the parent gets a cause and
// goes on; its console text and messages arrive in order.
#include "isolation/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace {

// Runs small pieces of work through runInChild and checks the string it returns, empty for a
// normal end and otherwise the cause, together with what reaches the parent's handlers. A table of
// endings drives one parameterised test; the others cover the order of console text and messages,
// standard error, cancelling and the sandbox. The work runs in the child, so it reports through
// ChildChannel::send or its output streams, while the handlers fill variables of the parent.
struct ChildEnding {
    // Also the last part of the test's name, so it must be unique and hold letters, digits and
    // underscores only.
    const char* name;
    std::function<void(ChildChannel&)> work;
    std::string cause;
};

// The int is volatile, so the store through this null pointer counts as a side effect and is not
// dropped as a dead write.
volatile int* nowhere = nullptr;
void* volatile kept = nullptr;   // so that the allocation is made, not optimised away

// pause() returns only after a signal, so the time limit is what ends the "hangs" case. The memory
// case asks for 8 GiB in one piece.
const ChildEnding endings[] = {
    {"finishes", [](ChildChannel&) {}, ""},
    {"aborts", [](ChildChannel&) { std::abort(); }, "it aborted"},
    {"crashes", [](ChildChannel&) { *nowhere = 1; }, "it crashed (Segmentation fault)"},
    {"exits", [](ChildChannel&) { _exit(7); }, "it failed (exit status 7)"},
    {"exceeds_its_memory", [](ChildChannel&) { kept = ::operator new(size_t(8) << 30); }, "it ran out of its memory limit"},
    {"hangs", [](ChildChannel&) { pause(); }, "it took longer than 1 s"},
    {"is_killed", [](ChildChannel&) { std::raise(SIGKILL); }, "it was killed (out of memory)"},
};

// GoogleTest finds this through the argument's namespace and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const ChildEnding& ending, std::ostream* os) { *os << ending.name; }

class Child : public ::testing::TestWithParam<ChildEnding> { };

TEST_P(Child, EndsWithItsCause)
{
    ChildLimits limits;
    // 256 MiB, a thirty-second part of the 8 GiB that the memory case asks for.
    limits.extraAddressSpaceBytes = size_t(256) << 20;
    // The expected cause of the "hangs" case quotes this number, so the two change together.
    limits.seconds = 1;
    EXPECT_EQ(runInChild(GetParam().work, limits, ChildHandlers()), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(EachEnding, Child, ::testing::ValuesIn(endings),
    [](const ::testing::TestParamInfo<ChildEnding>& info) { return std::string(info.param.name); });

TEST(ChildProcess, SendsItsConsoleAndItsMessagesInOrder)
{
    std::string console;
    std::vector<std::string> messages;
    ChildHandlers handlers;
    handlers.console = [&](const char* text, size_t size) { console.append(text, size); };
    handlers.message = [&](char kind, MessageBody& body) {
        std::string text(body.size(), '\0');
        // A failed ASSERT leaves only this lambda, not the test; the message is then missing and
        // the count checked below fails too.
        ASSERT_TRUE(body.read(text.data(), text.size()));
        messages.push_back(std::string(1, kind) + text);
    };
    // A parent that read messages only after the child's end would leave this send waiting.
    const std::string big(1 << 20, 'x');   // more than a pipe holds
    const std::string cause = runInChild(
        [&](ChildChannel& channel) {
            // No flush follows either printf, so the check of the console text also covers output
            // still buffered when the work returns.
            std::printf("- first line\n");
            channel.send('A', "one");
            std::printf("- second line\n");
            channel.send('B', big);
        },
        ChildLimits(), handlers);
    EXPECT_EQ(cause, "");
    // Text and messages are gathered separately, so the order is checked within each of them, not
    // between the two.
    EXPECT_EQ(console, "- first line\n- second line\n");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Aone");
    EXPECT_EQ(messages[1], "B" + big);
}

}   // namespace

namespace {

// The libraries' messages on standard error reach the parent through a pipe, also when the
// parent's own standard error is a regular file (the child may write no file at all).
TEST(ChildProcess, ForwardsItsStandardErrorWhateverThatOfTheParentIs)
{
    TempFolder folder{"kestrane_child_errors"};
    const std::string log = (folder.path() / "stderr.log").string();
    // Text buffered earlier must go to the old standard error, or it would land in the log that is
    // expected to be empty.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Checked before descriptor 2 is replaced, so a failure here leaves the test with its standard
    // error intact.
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    std::string errors;
    ChildHandlers handlers;
    handlers.errors = [&](const char* text, size_t size) { errors.append(text, size); };
    const std::string cause = runInChild(
        [](ChildChannel&) {
            std::fprintf(stderr, "warning: premature end of data segment\n");
            std::fflush(stderr);
        },
        ChildLimits(), handlers);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_EQ(cause, "");
    EXPECT_EQ(errors, "warning: premature end of data segment\n");
    // The empty log shows that the child's text went to the handler alone and not also to the file
    // it would have inherited.
    EXPECT_EQ(readFile(log), "");
}

TEST(ChildProcess, StopsWhenCancelled)
{
    ChildHandlers handlers;
    int asked = 0;
    // Answers false twice and true at the third call, so the parent has to keep asking while the
    // child sleeps.
    handlers.cancelled = [&] { return ++asked > 2; };
    EXPECT_EQ(runInChild([](ChildChannel&) { pause(); }, ChildLimits(), handlers), "it was cancelled");
}

// What the sandboxed child tries, each answered by the kernel: "ok" or the error's name.
std::string attempt(int result) { return result >= 0 ? "ok" : std::strerror(errno); }

TEST(Sandbox, LeavesTheChildItsFilesAndNothingElse)
{
    TempFolder folder{"kestrane_sandbox"};
    const std::string given = (folder.path() / "given.raw").string(), other = (folder.path() / "other.raw").string();
    writeFile(given, "given");
    writeFile(other, "other");
    ChildLimits limits;
    limits.sandbox.enabled = true;
    // The second file exists and has ordinary permissions but is not listed, so a refusal to open
    // it comes from the sandbox.
    limits.sandbox.readable = {given};
    std::vector<std::string> answers;
    ChildHandlers handlers;
    handlers.message = [&](char, MessageBody& body) {
        std::string text(body.size(), '\0');
        body.read(text.data(), text.size());
        answers.push_back(text);
    };
    const std::string cause = runInChild(
        [&](ChildChannel& channel) {
            // The answers are compared by position, so a new attempt needs its expected answer at
            // the same place in the list below.
            channel.send('A', attempt(::open(given.c_str(), O_RDONLY)));
            channel.send('A', attempt(::open(other.c_str(), O_RDONLY)));
            channel.send('A', attempt(::open("/etc/hostname", O_RDONLY)));
            channel.send('A', attempt(::open(given.c_str(), O_WRONLY)));
            channel.send('A', attempt(::open((folder.path() / "new").c_str(), O_RDONLY | O_CREAT, 0644)));
            channel.send('A', attempt(::socket(AF_INET, SOCK_STREAM, 0)));
            const pid_t child = ::fork();
            // Should the fork succeed, the second process leaves at once and does not send the
            // remaining answers a second time.
            if (child == 0)
                _exit(0);
            channel.send('A', attempt(child));
            channel.send('A', attempt(::unlink(given.c_str())));
            std::thread thread([] {});   // the readers' own threads stay allowed
            thread.join();
            channel.send('A', "threads");
        },
        limits, handlers);
    EXPECT_EQ(cause, "");
    // Only the two reads of unlisted files depend on Landlock. Writing, creating, sockets, fork
    // and unlink are expected to be refused without it as well.
    const std::string refused = landlockAvailable() ? std::strerror(EACCES) : "ok";
    EXPECT_EQ(answers, (std::vector<std::string>{"ok", refused, refused, std::strerror(EACCES), std::strerror(EACCES),
                           std::strerror(EPERM), std::strerror(EPERM), std::strerror(EPERM), "threads"}));
    EXPECT_EQ(readFile(given), "given");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "new"));
}

}   // namespace
