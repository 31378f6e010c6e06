/*
 * Runs the current test again in a new copy of this program limited to that test; an environment
 * marker lets the copy run the body itself, while the parent waits and reports the copy's exit.
 */
#include "support/FreshProcess.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {
constexpr const char* marker = "VESK_TEST_FRESH_PROCESS";
}

bool ranInAFreshProcess() {
    // The marker is set only in the spawned copy, so there the body runs.
    if (const char* set = getenv(marker); set && *set) return false;
    // A program run for this one test is such a process already.
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 1) return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // /proc/self/exe names this process's own program file.
    std::vector<std::string> arguments = {"/proc/self/exe", "--gtest_filter=" + name, "--gtest_brief=1"};
    std::vector<std::string> variables = {std::string(marker) + "=1"};
    // The whole of this one test, not a shard's part of it.
    for (char** entry = environ; entry && *entry; ++entry)
        if (!std::string(*entry).starts_with("GTEST_TOTAL_SHARDS=") && !std::string(*entry).starts_with("GTEST_SHARD_INDEX="))
            variables.push_back(*entry);
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    // Flushed so that what this process has buffered appears before the copy's report.
    std::fflush(nullptr);
    pid_t child = 0;
    if (const int error = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()); error != 0) {
        ADD_FAILURE() << "The test's own process could not be started (error " << error << ").";
        // True even after a failed start, so the caller skips the body.
        return true;
    }
    int status = 0;
    // Retried when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << name << " failed in a process of its own (its report is above; status " << status << ").";
    return true;
}
