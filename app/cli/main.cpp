// scrivolt-cli: the decompile and compile batches and the round-trip check
// without a window.
#include <exception>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/command_line.h"
#include "compiler/compile_batch.h"
#include "compiler/round_trip_check.h"
#include "decompiler/decompile_batch.h"
#include "platform/command_line.h"
#include "platform/standard_stream.h"
#include "run_control/filler_block.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

int RunBatch(const scrivolt::CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors) {
    scrivolt::CliHost host(output, line.AnsiShift);
    try {
        switch (line.Command) {
            case scrivolt::CommandLine::Action::Decompile: scrivolt::RunDecompileBatch(host, line.WorkDir); break;
            case scrivolt::CommandLine::Action::Compile: scrivolt::RunCompileBatch(host, line.WorkDir); break;
            case scrivolt::CommandLine::Action::Check:
                // One line per file on standard output; any difference fails the run.
                return scrivolt::RunRoundTripCheck(line.WorkDir, line.AnsiShift, host).AllIdentical() ? ExitOk
                                                                                                       : ExitFailure;
            default: return ExitUsage;
        }
    } catch (const std::exception& error) {
        // The log so far first, then the error that ended it.
        output.Flush();
        errors.Write(error.what());
        errors.Write("\n");
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    platform::StandardStream output(platform::StreamId::Output, platform::StreamContent::Utf8Text);
    platform::StandardStream errors(platform::StreamId::Error, platform::StreamContent::Utf8Text);
    scrivolt::BuildFillerBlock();
    std::string error;
    const auto line = scrivolt::ParseCommandLine(platform::Utf8Arguments(argc, argv), error);
    if (!line) {
        errors.Write("scrivolt-cli: " + error + "\n\n" + scrivolt::UsageText);
        return ExitUsage;
    }
    if (line->Command == scrivolt::CommandLine::Action::Help) {
        output.Write(scrivolt::UsageText);
        return ExitOk;
    }
    return RunBatch(*line, output, errors);
}
