#include "app/cli/lint_command.h"

#include <string>

#include "lint/report_text.h"
#include "lint/workspace_lint.h"
#include "platform/file_error.h"

namespace scrivolt {

namespace {

constexpr int ExitClean = 0;
constexpr int ExitFindings = 1;
constexpr int ExitUnreadable = 2;

}  // namespace

int RunLintCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors) {
    lint::LintOptions options;
    options.AnsiShift = line.AnsiShift;
    options.MaxWidth = line.MaxWidth;
    options.For = lint::Audience::CommandLine;
    lint::WorkspaceLint result;
    try {
        result = lint::LintWorkspace(line.WorkDir, line.Scripts, options);
    } catch (const platform::FileError& failure) {
        errors.Write(std::string("scrivolt-cli: ") + failure.what() + "\n");
        return ExitUnreadable;
    }
    if (line.WarningsAsErrors) {
        for (auto& script : result.Scripts) {
            for (auto& finding : script.Result.Findings) finding.Level = lint::Severity::Error;
            script.Result.Errors += script.Result.Warnings;
            script.Result.Warnings = 0;
        }
    }
    for (const auto& script : result.Scripts)
        for (const auto& finding : script.Result.Findings) output.Write(lint::CommandLineLine(script.Name, finding) + "\n");
    output.Write(lint::SummaryLine(result) + "\n");
    return result.Errors() != 0 ? ExitFindings : ExitClean;
}

}  // namespace scrivolt
