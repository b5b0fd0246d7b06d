// scrivolt-cli: the decompile and compile batches and the round-trip check
// without a window.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/cli/cli_host.h"
#include "app/cli/command_line.h"
#include "app/run_control/filler_block.h"
#include "compiler/compile_batch.h"
#include "compiler/round_trip_check.h"
#include "decompiler/decompile_batch.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

int RunBatch(const scrivolt::CommandLine& line) {
    scrivolt::CliHost host(line.AnsiShift);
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
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.what());
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    scrivolt::BuildFillerBlock();
    std::string error;
    const auto line = scrivolt::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!line) {
        std::fprintf(stderr, "scrivolt-cli: %s\n\n%s", error.c_str(), scrivolt::UsageText);
        return ExitUsage;
    }
    if (line->Command == scrivolt::CommandLine::Action::Help) {
        std::fputs(scrivolt::UsageText, stdout);
        return ExitOk;
    }
    return RunBatch(*line);
}
