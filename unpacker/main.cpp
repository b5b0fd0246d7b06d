// crateling: unpacks msg.arc in the current directory under the names that
// arc.arc gives its entries. Without arguments it extracts; it also knows
// --help and --version.
#include "platform/command_line.h"
#include "platform/interrupt_cleanup.h"
#include "platform/standard_stream.h"
#include "unpacker/console.h"
#include "unpacker/console_window.h"
#include "unpacker/extraction.h"
#include "unpacker/finished_output.h"
#include "unpacker/usage.h"

int main(int argc, char** argv) {
    // An interrupted run must leave no temporary file behind.
    platform::RemoveTemporariesOnInterrupt();
    platform::StandardStream output(platform::StreamId::Output, platform::StreamContent::RawBytes);
    platform::StandardStream error(platform::StreamId::Error, platform::StreamContent::Utf8Text);
    const crateling::Console console(output);
    const crateling::Console errorConsole(error);
    const auto arguments = platform::Utf8Arguments(argc, argv);
    const int exitCode = arguments.empty() ? crateling::RunCrateling(console)
                                           : crateling::RunOption(arguments, console, errorConsole);
    // Started from Explorer, the window would close with the last line unread.
    const bool wait = crateling::ShouldWaitForEnter(crateling::QueryConsole());
    if (wait) console.Line(crateling::CloseWindowLine);
    const int finished = crateling::FinishedOutput(exitCode, output, errorConsole);
    if (wait) {
        error.Flush();
        crateling::WaitForEnter();
    }
    return finished;
}
