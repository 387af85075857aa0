// Child processes held to limits: what a PDF is read in.

#include "ChildProcess.h"
#include "PlatformFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#ifndef _WIN32
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

struct Outcome {
    bool ended;
    std::string output;
    double seconds;
};

Outcome Shell(const std::string& script, const std::string& input,
              const PlatformFiles::ChildLimits& limits) {
    Outcome run{false, std::string(), 0};
    const auto start = std::chrono::steady_clock::now();
    run.ended =
        PlatformFiles::RunLimited("/bin/sh", {"-c", script}, input, limits,
                                  [&run](const std::string& chunk) { run.output += chunk; });
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

PlatformFiles::ChildLimits Limits(std::size_t memory, int cpu, int wall) {
    PlatformFiles::ChildLimits limits;
    limits.memory = memory;
    limits.cpu_seconds = cpu;
    limits.wall_seconds = wall;
    return limits;
}

} // namespace

// Input and output pass whole, however large, in both directions at once.
TEST(ChildProcess, PassesInputAndOutput) {
    std::string input;
    for (int i = 0; input.size() < (3u << 20); ++i)
        input += std::to_string(i) + "\n";
    const Outcome echoed = Shell("cat", input, Limits(0, 10, 10));
    EXPECT_TRUE(echoed.ended);
    EXPECT_EQ(echoed.output, input);
    // A child that reads nothing, and one that fails.
    EXPECT_TRUE(Shell("echo done", input, Limits(0, 10, 10)).ended);
    EXPECT_EQ(Shell("echo done", input, Limits(0, 10, 10)).output, "done\n");
    EXPECT_FALSE(Shell("exit 3", "", Limits(0, 10, 10)).ended);
}

// Each limit ends the child, and the call returns soon after.
TEST(ChildProcess, LimitsEndTheChild) {
    const Outcome spinning = Shell("while :; do :; done", "", Limits(0, 1, 30));
    EXPECT_FALSE(spinning.ended);
    EXPECT_LT(spinning.seconds, 10);
    const Outcome sleeping = Shell("sleep 30", "", Limits(0, 10, 1));
    EXPECT_FALSE(sleeping.ended);
    EXPECT_LT(sleeping.seconds, 5);
    // Making a string of 100 MB in the shell needs well over 64 MB.
    const Outcome growing = Shell("x=$(head -c 100000000 /dev/zero | tr '\\0' x); echo ${#x}", "",
                                  Limits(64u << 20, 30, 30));
    EXPECT_FALSE(growing.ended) << growing.output;
    EXPECT_TRUE(Shell("x=$(head -c 1000000 /dev/zero | tr '\\0' x); echo ${#x}", "",
                      Limits(64u << 20, 30, 30))
                    .ended);
}

TEST(ChildProcess, AMissingProgramIsOneLine) {
    try {
        PlatformFiles::RunLimited("/nonexistent/zorvane-import", {}, "", Limits(0, 1, 1),
                                  [](const std::string&) {});
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot start /nonexistent/zorvane-import: No such file or directory");
    }
}

#ifndef _WIN32
// What makes a child end with its parent, however the parent ends: the
// kernel kills it when the parent dies; a child whose parent is gone
// already ends at once.
TEST(ChildProcess, TheKernelEndsTheChildWithItsParent) {
    for (const bool parent_alive : {true, false}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const pid_t parent = getppid();
            PlatformFiles::SetUpLimitedChild(parent_alive ? parent : parent + 1);
            int signal_number = 0;
            prctl(PR_GET_PDEATHSIG, &signal_number);
            _exit(signal_number == SIGKILL ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), parent_alive ? 0 : 1);
    }
}
#endif
