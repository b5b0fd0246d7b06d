/*
 * Runs the lint over the chosen scripts, after mending them when asked, and turns the result into
 * log lines and an exit status. Findings are written only after the whole workspace has been
 * linted, so a file that cannot be read ends the command with its reason and no findings; lines
 * the mending has already written stay.
 */
#include "app/cli/lint_command.h"

#include <string>

#include "app/cli/lint_exit_codes.h"
#include "lint/report_text.h"
#include "lint/workspace_fix.h"
#include "lint/workspace_lint.h"
#include "platform/file_error.h"
#include "platform/folder_tree.h"
#include "platform/processor_count.h"

namespace scrivolt {

int RunLintCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors) {
    lint::LintOptions options;
    options.AnsiShift = line.AnsiShift.value_or(false);
    options.MaxWidth = line.MaxWidth;
    options.For = lint::Audience::CommandLine;
    options.Jobs = line.Jobs != 0 ? line.Jobs : platform::UsableProcessorCount();
    lint::WorkspaceLint result;
    try {
        if (line.Fix)
            lint::FixWorkspace(line.WorkDir, line.Scripts, options,
                               [&](std::string_view text) { output.Write(std::string(text) + "\n"); });
        result = lint::LintWorkspace(line.WorkDir, line.Scripts, options);
    } catch (const platform::FileError& failure) {
        errors.Write(std::string("scrivolt-cli: ") + failure.what() + "\n");
        return ExitUnreadable;
    }
    // Raised before anything is printed, so that the finding lines, the summary and the exit
    // status agree. A script with 2 errors and 3 warnings then counts 5 errors and 0 warnings.
    if (line.WarningsAsErrors) {
        for (auto& script : result.Scripts) {
            for (auto& finding : script.Result.Findings) finding.Level = lint::Severity::Error;
            script.Result.Errors += script.Result.Warnings;
            script.Result.Warnings = 0;
        }
    }
    for (const std::string& link : result.SkippedLinks) output.Write(platform::SkippedLinkLine(link, "txt") + "\n");
    for (const auto& script : result.Scripts)
        for (const std::string& text : lint::ScriptCommandLineLines(script.Name, script.Result)) output.Write(text + "\n");
    output.Write(lint::SummaryLine(result) + "\n");
    return result.Errors() != 0 ? ExitFindings : ExitClean;
}

}  // namespace scrivolt
