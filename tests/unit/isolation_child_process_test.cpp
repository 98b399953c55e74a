// The child process that scan readers run in: whatever ends it, the parent gets a cause and
// goes on; its console text and messages arrive in order.
#include "isolation/child_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace {

struct ChildEnding {
    const char* name;
    std::function<void(ChildChannel&)> work;
    std::string cause;
};

volatile int* nowhere = nullptr;
void* volatile kept = nullptr;   // so that the allocation is made, not optimised away

const ChildEnding endings[] = {
    {"finishes", [](ChildChannel&) {}, ""},
    {"aborts", [](ChildChannel&) { std::abort(); }, "it aborted"},
    {"crashes", [](ChildChannel&) { *nowhere = 1; }, "it crashed (Segmentation fault)"},
    {"exits", [](ChildChannel&) { _exit(7); }, "it failed (exit status 7)"},
    {"exceeds_its_memory", [](ChildChannel&) { kept = ::operator new(size_t(8) << 30); }, "it ran out of its memory limit"},
    {"hangs", [](ChildChannel&) { pause(); }, "it took longer than 1 s"},
    {"is_killed", [](ChildChannel&) { std::raise(SIGKILL); }, "it was killed (out of memory)"},
};

void PrintTo(const ChildEnding& ending, std::ostream* os) { *os << ending.name; }

class Child : public ::testing::TestWithParam<ChildEnding> { };

TEST_P(Child, EndsWithItsCause)
{
    ChildLimits limits;
    limits.extraAddressSpaceBytes = size_t(256) << 20;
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
        ASSERT_TRUE(body.read(text.data(), text.size()));
        messages.push_back(std::string(1, kind) + text);
    };
    const std::string big(1 << 20, 'x');   // more than a pipe holds
    const std::string cause = runInChild(
        [&](ChildChannel& channel) {
            std::printf("- first line\n");
            channel.send('A', "one");
            std::printf("- second line\n");
            channel.send('B', big);
        },
        ChildLimits(), handlers);
    EXPECT_EQ(cause, "");
    EXPECT_EQ(console, "- first line\n- second line\n");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Aone");
    EXPECT_EQ(messages[1], "B" + big);
}

}   // namespace
