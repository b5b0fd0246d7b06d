// The console's facts on Windows: a handle is the console when it has a
// console mode, and GetConsoleProcessList counts who shares the console (1
// when Explorer made it for Crateling alone).
#include <windows.h>

#include "unpacker/console_window.h"

namespace crateling {

namespace {

bool IsConsole(DWORD stream) noexcept {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(stream), &mode) != 0;
}

}  // namespace

ConsoleFacts QueryConsole() noexcept {
    DWORD processes[2];
    // A list too short for all of them still returns how many there are.
    const DWORD count = ::GetConsoleProcessList(processes, 2);
    return {IsConsole(STD_INPUT_HANDLE), IsConsole(STD_OUTPUT_HANDLE), static_cast<unsigned>(count)};
}

}  // namespace crateling
