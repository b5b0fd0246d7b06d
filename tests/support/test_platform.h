#pragma once
// Which platform the tests run on, for the few that need a POSIX-only facility
// or check a Windows-only behaviour. Set by tests/support/CMakeLists.txt.

namespace testing_support {

inline constexpr bool OnWindows = SCRIVOLT_TESTS_ON_WINDOWS != 0;

}  // namespace testing_support
