// The default number of jobs: the processors this process may run on, not the
// machine's. A forked child narrows its own affinity and counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/processor_count.h"
#include "tests/support/test_platform.h"

#ifdef __linux__
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

TEST(UsableProcessorCount, FollowsTheAffinityOfTheProcess) {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(UsableProcessorCount(), static_cast<unsigned>(CPU_COUNT(&allowed)));
    // The first one and the first two of those allowed.
    for (const int wanted : {1, 2}) {
        if (CPU_COUNT(&allowed) < wanted) continue;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int cpu = 0, taken = 0; taken < wanted; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::sched_setaffinity(0, sizeof narrowed, &narrowed) != 0) ::_exit(100);
            ::_exit(static_cast<int>(UsableProcessorCount()));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), wanted);
    }
#else
    EXPECT_GE(UsableProcessorCount(), 1u);
    EXPECT_LE(UsableProcessorCount(), std::max(1u, std::thread::hardware_concurrency()));
#endif
}

}  // namespace
}  // namespace platform
