#pragma once
// A whole run of Crateling: banner, resource directory, every entry of msg.arc
// written under its name, closing lines. Works in the current directory.
#include "unpacker/console.h"

namespace crateling {

inline constexpr int ExitDone = 0;
// Every other entry was written, but at least one was skipped for its name
// or for a folder it needs that could not be made.
inline constexpr int ExitSkipped = 3;

// Prints the run's lines to `console` and returns the process exit code.
int RunCrateling(const Console& console);

}  // namespace crateling
