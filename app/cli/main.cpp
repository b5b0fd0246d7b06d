// scrivolt-cli: the decompile and compile batches, the round-trip check and
// the lint, without a window.
#include <algorithm>
#include <exception>
#include <string>
#include <thread>

#include "app/cli/cli_host.h"
#include "app/cli/command_line.h"
#include "app/cli/lint_command.h"
#include "compiler/compile_batch.h"
#include "compiler/round_trip_check.h"
#include "decompiler/decompile_batch.h"
#include "platform/command_line.h"
#include "platform/file_error.h"
#include "platform/interrupt_cleanup.h"
#include "platform/standard_stream.h"
#include "run_control/filler_block.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int ExitIrregular = 3;  // compile ran to its end, but logged a count mismatch or a file too large

int RunBatch(const scrivolt::CommandLine& line, platform::StandardStream& output) {
    scrivolt::CliHost host(output, line.AnsiShift.value_or(false));
    const scrivolt::OrderedJobs jobs{line.Jobs != 0 ? line.Jobs : std::max(1u, std::thread::hardware_concurrency())};
    switch (line.Command) {
        case scrivolt::CommandLine::Action::Decompile:
            scrivolt::RunDecompileBatchWithJobs(host, line.WorkDir, jobs);
            return ExitOk;
        case scrivolt::CommandLine::Action::Compile:
            return scrivolt::RunCompileBatchWithJobs(host, line.WorkDir, jobs).Irregular ? ExitIrregular : ExitOk;
        case scrivolt::CommandLine::Action::Check:
            // One line per file on standard output; any difference fails the run.
            return scrivolt::RunRoundTripCheckWithJobs(line.WorkDir, line.AnsiShift.value_or(false), host, jobs).AllIdentical()
                       ? ExitOk
                       : ExitFailure;
        default: return ExitUsage;
    }
}

// Writes what is left of the log; a log that could not be written at all or
// in part is a failure, whatever the batch's outcome.
int FinishOutput(int exitCode, platform::StandardStream& output, platform::StandardStream& errors) {
    output.Flush();
    if (const int error = output.Error(); error != 0) {
        errors.Write(std::string(platform::FileError("write", scrivolt::StandardOutputName, error).what()) + "\n");
        return ExitFailure;
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any output file exists: an interrupt must find the registry in place.
    platform::RemoveTemporariesOnInterrupt();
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
        return FinishOutput(ExitOk, output, errors);
    }
    try {
        if (line->Command == scrivolt::CommandLine::Action::Lint)
            return FinishOutput(scrivolt::RunLintCommand(*line, output, errors), output, errors);
        return FinishOutput(RunBatch(*line, output), output, errors);
    } catch (const std::exception& failure) {
        // The log so far first, then the error that ended it.
        output.Flush();
        errors.Write(failure.what());
        errors.Write("\n");
        return ExitFailure;
    }
}
