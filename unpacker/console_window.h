#pragma once
// A console window of Crateling's own: started from Explorer, the window
// opens with the program and closes as soon as it ends, before anyone could
// read a line. Then, and only then, Crateling waits for Enter before it ends.
#include <string_view>

namespace crateling {

// What the system says of the program's console.
struct ConsoleFacts {
    bool InputIsConsole = false;
    bool OutputIsConsole = false;
    // The processes attached to the console, Crateling among them; 0 when
    // there is no console or the system has no such notion (POSIX).
    unsigned ProcessesOnConsole = 0;
};

inline constexpr std::string_view CloseWindowLine = "Press Enter to close this window.";

// True when the console belongs to Crateling alone and both standard input
// and output are that console: a run from a console, a script or with either
// stream redirected never waits.
bool ShouldWaitForEnter(const ConsoleFacts& facts) noexcept;

// The facts of this process; per platform.
ConsoleFacts QueryConsole() noexcept;

// Reads standard input up to the end of a line, or its end.
void WaitForEnter() noexcept;

}  // namespace crateling
