// The interrupt cleanup, in a child process that receives a real signal: a
// registered file is removed, one no longer registered stays, and the child
// ends by the signal itself, as a shell or a pipe's reader expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGPIPE, SIGHUP};
#else
constexpr int HandledSignals[] = {0};
#endif
INSTANTIATE_TEST_SUITE_P(Signals, InterruptCleanup, testing::ValuesIn(HandledSignals));

// Far more temporaries at once than one block of the registry holds, as a
// batch with hundreds of jobs has: every one is removed.
TEST(InterruptCleanupMany, RemovesEveryOneOfAThousandRegisteredFiles) {
    if (testing_support::OnWindows) GTEST_SKIP() << "POSIX signals sent to a forked child";
#ifndef _WIN32
    constexpr int Count = 1000;
    const fs::path folder = testing_support::CreateUniqueFolder("interrupt-");
    std::vector<fs::path> temporaries;
    for (int i = 0; i < Count; ++i) {
        temporaries.push_back(folder / ("out" + std::to_string(i) + ".~partial"));
        Touch(temporaries.back());
    }
    const int status = StatusOfChild([&] {
        RemoveTemporariesOnInterrupt();
        std::vector<std::unique_ptr<TemporaryRegistration>> registrations;
        // Taken from several threads at once, so that blocks are added side by side.
        std::vector<std::thread> threads;
        std::mutex mutex;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = t; i < Count; i += 4) {
                    auto registration = std::make_unique<TemporaryRegistration>(temporaries[i]);
                    const std::lock_guard lock(mutex);
                    registrations.push_back(std::move(registration));
                }
            });
        }
        for (auto& thread : threads) thread.join();
        ::raise(SIGTERM);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_TRUE(fs::is_empty(folder)) << std::distance(fs::directory_iterator(folder), fs::directory_iterator()) << " left";
    fs::remove_all(folder);
#endif
}

// A creation that the system holds up (a FIFO's open, a hung network folder)
// must not keep a signal from ending the program: the cleanup waits for it a
// bounded time, removes what is registered, and ends.
TEST(InterruptCleanupBlocked, ASignalEndsTheProgramWhileACreationIsHeldUp) {
    if (testing_support::OnWindows) GTEST_SKIP() << "POSIX signals sent to a forked child";
#ifndef _WIN32
    const fs::path folder = testing_support::CreateUniqueFolder("interrupt-");
    const fs::path temporary = folder / "out.bin.~partial";
    Touch(temporary);
    const pid_t pid = ::fork();
    if (pid == 0) {
        RemoveTemporariesOnInterrupt();
        TemporaryRegistration registration(temporary);
        int never[2];
        if (::pipe(never) != 0) ::_exit(3);
        std::thread([&] {
            const TemporaryCreation creating;
            char byte = 0;
            (void)::read(never[0], &byte, 1);  // no writer ever writes
        }).detach();
        ::usleep(100 * 1000);
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the signal did not end the program";
            break;
        }
        ::usleep(10 * 1000);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_FALSE(fs::exists(temporary));
    fs::remove_all(folder);
#endif
}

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
