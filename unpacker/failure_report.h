#pragma once
// The top of every Crateling command: a failure that ends the run prints its
// line, and its exit code (a named failure's own, or the run-time error's
// number) is the program's.
#include "unpacker/console.h"
#include "unpacker/failure.h"

namespace crateling {

// Runs `run`, which returns the exit code of a run that ends normally.
template <typename Run>
int ReportingFailures(const Console& console, Run&& run) {
    try {
        return run();
    } catch (const NamedFailure& failure) {
        console.Line(failure.what());
        return failure.ExitCode();
    } catch (const RuntimeFailure& failure) {
        console.Line(failure.what());
        return failure.ErrorNumber();
    }
}

}  // namespace crateling
