#include "services/firebase/crash_reporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "engine/base/log.h"
#include "engine/files/files.h"
#include "test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs `crash` in a forked child with the reporter writing into `folder`;
// returns the child's wait status. The child never returns into the test.
int RunCrashingChild(const std::filesystem::path& folder, void (*crash)()) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!services::CrashReporter::Install(folder)) ::_exit(90);
        services::CrashReporter::SetCustomKey("debug", "false");
        for (int i = 1; i <= 70; ++i) {
            engine::Log::Info("line " + std::to_string(i) + " before the crash");
        }
        crash();
        ::_exit(91);  // the crash did not end the child
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::string OnlyReport(const std::filesystem::path& folder) {
    const auto files = engine::Files::ListFiles(folder);
    EXPECT_EQ(files.size(), 1u) << "one crash, one report";
    if (files.empty()) return "";
    return engine::Files::ReadText(files.front()).value_or("");
}

void RaiseSegv() {
    std::raise(SIGSEGV);
}
void ThrowUncaught() {
    // The test runner catches exceptions on its own thread; one escaping a
    // thread's function goes straight to terminate.
    std::thread([] { throw std::runtime_error("deck index out of range"); }).join();
}

TEST(CrashReporter, FatalSignalInAChildLeavesAReportWithTheLogTail) {
    const auto folder = firebase_test::FreshFolder("crash_signal");
    const int status = RunCrashingChild(folder, RaiseSegv);
    // The report must not turn the crash into a clean exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::string report = OnlyReport(folder);
    EXPECT_THAT(report, HasSubstr("reason: signal 11 (SIGSEGV)\n"));
    EXPECT_THAT(report, HasSubstr("key debug: false\n"));
    EXPECT_THAT(report, HasSubstr("[info] line 70 before the crash\n"));
    // The tail keeps the newest lines: 70 logged, the oldest ones dropped.
    EXPECT_THAT(report, HasSubstr("[info] line 7 before the crash\n"));
    EXPECT_THAT(report, Not(HasSubstr("[info] line 6 before the crash\n")));
    EXPECT_LT(report.find("line 69 before"), report.find("line 70 before"));
}

TEST(CrashReporter, UncaughtExceptionReportsItsMessageOnce) {
    const auto folder = firebase_test::FreshFolder("crash_exception");
    const int status = RunCrashingChild(folder, ThrowUncaught);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    // The abort that follows must not replace the exception's report.
    const std::string report = OnlyReport(folder);
    EXPECT_THAT(report, HasSubstr("reason: uncaught exception: deck index out of range\n"));
    EXPECT_THAT(report, Not(HasSubstr("SIGABRT")));
}

TEST(CrashReporter, LongLinesAndKeysAreCutNotOverrun) {
    const auto folder = firebase_test::FreshFolder("crash_long");
    const pid_t pid = ::fork();
    if (pid == 0) {
        services::CrashReporter::Install(folder);
        services::CrashReporter::SetCustomKey(std::string(500, 'k'), std::string(500, 'v'));
        services::CrashReporter::RememberLine(std::string(5000, 'x') + "\nsecond part");
        std::raise(SIGSEGV);
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string report = OnlyReport(folder);
    EXPECT_THAT(report,
                HasSubstr(std::string(services::CrashReporter::kLineBytes - 1, 'x') + "\n"));
    EXPECT_THAT(report, Not(HasSubstr(std::string(services::CrashReporter::kLineBytes, 'x'))));
}

}  // namespace
