// A test that is killed (a ctest time-out sends SIGKILL, so no destructor runs) leaves
// neither its kestrane nor its Xvfb behind.
#include "tests/support/app_driver.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Gone, or a zombie nobody has reaped yet (a container's first process may never reap).
bool ended(int pid)
{
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    stat >> pidField >> name >> state;
    return !stat || state == "Z" || state == "X";
}

bool endsWithin(int pid, double seconds)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!ended(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(AppStrayProcesses, AKilledTestTakesItsProgramAndServerAlong)
{
    // The killed run cannot remove its folder: it makes it in one that this test removes.
    TempFolder scratch("kestrane_stray");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // Stands for a test process: starts a run, reports the ids, waits to be killed.
        // It must never return into the test runner.
        close(fds[0]);
        setenv("TMPDIR", scratch.path().c_str(), 1);
        try {
            AppRun app;
            const int pids[2] = {app.programProcess(), app.serverProcess()};
            if (write(fds[1], pids, sizeof pids) != static_cast<ssize_t>(sizeof pids))
                _exit(1);
            for (;;)
                pause();
        } catch (...) {
        }
        _exit(1);
    }
    close(fds[1]);
    int pids[2] = {-1, -1};
    const bool reported = read(fds[0], pids, sizeof pids) == static_cast<ssize_t>(sizeof pids);
    close(fds[0]);
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_TRUE(reported);
    ASSERT_GT(pids[0], 0);
    ASSERT_GT(pids[1], 0);
    EXPECT_TRUE(endsWithin(pids[0], 10.0)) << "kestrane " << pids[0] << " still running";
    EXPECT_TRUE(endsWithin(pids[1], 10.0)) << "Xvfb " << pids[1] << " still running";
    // Whatever the outcome, leave nothing behind for the next test.
    kill(pids[0], SIGKILL);
    kill(pids[1], SIGKILL);
}

}   // namespace
