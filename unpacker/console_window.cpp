#include "unpacker/console_window.h"

#include <cstdio>

namespace crateling {

bool ShouldWaitForEnter(const ConsoleFacts& facts) noexcept {
    // Anyone else on the console (the shell that started Crateling) keeps
    // the window open.
    return facts.InputIsConsole && facts.OutputIsConsole && facts.ProcessesOnConsole == 1;
}

void WaitForEnter() noexcept {
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

}  // namespace crateling
