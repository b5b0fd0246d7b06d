#pragma once
// The end of every Crateling run: its console lines are written out, and lines
// that could not be written (a full disk, a closed descriptor) fail the run.
#include "platform/standard_stream.h"
#include "unpacker/console.h"

namespace crateling {

// A run whose standard output was lost in whole or in part.
inline constexpr int ExitOutputLost = 1;

// Flushes `output` and returns `exitCode`, or ExitOutputLost with one line on
// `error` naming standard output and the system's reason, whatever the run did.
int FinishedOutput(int exitCode, platform::StandardStream& output, const Console& error);

}  // namespace crateling
