// The interrupt cleanup, in a child process that receives a real signal: a
// registered file is removed, one no longer registered stays, and the child
// ends by the signal itself, as a shell or a pipe's reader expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/interrupt_cleanup.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_platform.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;

[[maybe_unused]] void Touch(const fs::path& path) { std::ofstream(path) << "partial"; }

#ifndef _WIN32
// Runs `child` in a forked process and returns its wait status.
template <typename Child>
int StatusOfChild(Child child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        child();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}
#endif

class InterruptCleanup : public testing::TestWithParam<int> {};

TEST_P(InterruptCleanup, RemovesRegisteredFilesAndEndsBySignal) {
    if (testing_support::OnWindows) GTEST_SKIP() << "POSIX signals sent to a forked child";
#ifndef _WIN32
    const int signalNumber = GetParam();
    const fs::path folder = testing_support::CreateUniqueFolder("interrupt-");
    const fs::path temporary = folder / "out.bin.~partial";
    const fs::path released = folder / "done.bin.~partial";
    Touch(temporary);
    Touch(released);
    const int status = StatusOfChild([&] {
        RemoveTemporariesOnInterrupt();
        { TemporaryRegistration done(released); }
        TemporaryRegistration registration(temporary);
        ::raise(signalNumber);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "wait status " << status;
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(released));
    fs::remove_all(folder);
#endif
}

#ifndef _WIN32
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGPIPE};
#else
constexpr int HandledSignals[] = {0};
#endif
INSTANTIATE_TEST_SUITE_P(Signals, InterruptCleanup, testing::ValuesIn(HandledSignals));

TEST(InterruptCleanupIgnored, SignalIgnoredAtStartStaysIgnored) {
    if (testing_support::OnWindows) GTEST_SKIP() << "POSIX signals sent to a forked child";
#ifndef _WIN32
    const fs::path folder = testing_support::CreateUniqueFolder("interrupt-");
    const fs::path temporary = folder / "out.bin.~partial";
    Touch(temporary);
    const int status = StatusOfChild([&] {
        ::signal(SIGPIPE, SIG_IGN);
        RemoveTemporariesOnInterrupt();
        TemporaryRegistration registration(temporary);
        ::raise(SIGPIPE);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_TRUE(fs::exists(temporary));
    fs::remove_all(folder);
#endif
}

}  // namespace
}  // namespace platform
