// When Crateling waits for Enter before it ends: only in a console window of
// its own, with both standard input and output on it.
#include <gtest/gtest.h>

#include "unpacker/console_window.h"

namespace {

TEST(ConsoleWindow, WaitsOnlyInAConsoleOfItsOwn) {
    struct Case {
        const char* Label;
        crateling::ConsoleFacts Facts;
        bool Waits;
    };
    const Case cases[] = {
        {"started from Explorer", {true, true, 1}, true},
        {"started from a console", {true, true, 2}, false},
        {"started by a script in a console", {true, true, 3}, false},
        {"output redirected", {true, false, 1}, false},
        {"input redirected", {false, true, 1}, false},
        {"both redirected", {false, false, 1}, false},
        {"no console at all", {false, false, 0}, false},
        {"a POSIX terminal", {true, true, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(crateling::ShouldWaitForEnter(c.Facts), c.Waits);
    }
}

}  // namespace
