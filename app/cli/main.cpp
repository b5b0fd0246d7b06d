// scrivolt-cli: the decompile and compile batches, the round-trip check and
// the lint, without a window.
#include <exception>
#include <optional>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/command_line.h"
#include "app/cli/lint_command.h"
#include "app/cli/po_commands.h"
#include "compiler/compile_batch.h"
#include "compiler/round_trip_check.h"
#include "decompiler/decompile_batch.h"
#include "lint/compile_gate.h"
#include "platform/command_line.h"
#include "platform/file_error.h"
#include "platform/interrupt_cleanup.h"
#include "platform/processor_count.h"
#include "platform/standard_stream.h"
#include "run_control/workspace_settings.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// compile ran to its end, but refused a script or logged a count mismatch or a file too large
constexpr int ExitIrregular = 3;

int RunBatch(const scrivolt::CommandLine& line, platform::StandardStream& output) {
    const bool ansiShift = line.AnsiShift.value_or(false);
    scrivolt::CliHost host(output, ansiShift);
    const scrivolt::OrderedJobs jobs{line.Jobs != 0 ? line.Jobs : platform::UsableProcessorCount()};
    switch (line.Command) {
        case scrivolt::CommandLine::Action::Decompile:
            scrivolt::RunDecompileBatchWithJobs(host, line.WorkDir, jobs);
            return ExitOk;
        case scrivolt::CommandLine::Action::Compile: {
            scrivolt::lint::LintOptions options;
            options.MaxWidth = line.MaxWidth;
            const scrivolt::CompileSummary summary =
                line.Force ? scrivolt::RunCompileBatchWithJobs(host, line.WorkDir, jobs)
                           : scrivolt::lint::RunLintedCompileBatch(host, line.WorkDir, jobs, options);
            return summary.Irregular ? ExitIrregular : ExitOk;
        }
        case scrivolt::CommandLine::Action::Check:
            // One line per file on standard output; any difference fails the run.
            return scrivolt::RunRoundTripCheckWithJobs(line.WorkDir, ansiShift, host, jobs).AllIdentical()
                       ? ExitOk
                       : ExitFailure;
        default: return ExitUsage;
    }
}

// The command line with the folder's recorded settings in place of those it
// does not give; a compile or lint told the other ANSI setting first says so.
scrivolt::CommandLine WithWorkspaceSettings(scrivolt::CommandLine line, platform::StandardStream& output) {
    using Action = scrivolt::CommandLine::Action;
    const scrivolt::WorkspaceSettings recorded = scrivolt::ReadWorkspaceSettings(line.WorkDir);
    if (line.Command == Action::Compile || line.Command == Action::Lint || line.Command == Action::Import) {
        if (line.AnsiShift) {
            if (const auto mismatch =
                    scrivolt::AnsiMismatchLine(recorded, *line.AnsiShift, scrivolt::SettingAudience::CommandLine))
                output.Write(*mismatch + "\n");
        }
    }
    if (!line.AnsiShift) line.AnsiShift = recorded.AnsiShift.value_or(false);
    if (!line.MaxWidth) line.MaxWidth = recorded.MaxWidth;
    return line;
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
    std::optional<scrivolt::CommandLine> resolved;
    try {
        resolved = WithWorkspaceSettings(*line, output);
    } catch (const std::exception& failure) {
        // The folder's settings file is the user's to mend, as a bad option is.
        errors.Write(std::string("scrivolt-cli: ") + failure.what() + "\n");
        return ExitUsage;
    }
    try {
        using Action = scrivolt::CommandLine::Action;
        switch (resolved->Command) {
            case Action::Lint: return FinishOutput(scrivolt::RunLintCommand(*resolved, output, errors), output, errors);
            case Action::Export: return FinishOutput(scrivolt::RunExportCommand(*resolved, output, errors), output, errors);
            case Action::Import: return FinishOutput(scrivolt::RunImportCommand(*resolved, output, errors), output, errors);
            case Action::Status: return FinishOutput(scrivolt::RunStatusCommand(*resolved, output, errors), output, errors);
            default: break;
        }
        return FinishOutput(RunBatch(*resolved, output), output, errors);
    } catch (const std::exception& failure) {
        // The log so far first, then the error that ended it.
        output.Flush();
        errors.Write(failure.what());
        errors.Write("\n");
        return ExitFailure;
    }
}
