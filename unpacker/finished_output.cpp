/*
 * Flushes standard output before reading its error, so that a write failing only at the flush
 * still turns the exit code into ExitOutputLost.
 */
#include "unpacker/finished_output.h"

#include <string>

#include "platform/file_error.h"

namespace crateling {

int FinishedOutput(int exitCode, platform::StandardStream& output, const Console& error) {
    output.Flush();
    const int lost = output.Error();
    if (lost == 0) return exitCode;
    error.Line(std::string("crateling: ") + platform::FileError("write", "standard output", lost).what());
    return ExitOutputLost;
}

}  // namespace crateling
