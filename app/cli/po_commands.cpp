/*
 * Runs the three commands around PO files: each passes the resolved command line to the workspace
 * function that does the work, writes its lines to the output and maps the outcome to an exit
 * status. A file failure goes to the error stream and ends the command with ExitUnreadable. Import
 * alone goes on to lint, and only the scripts it changed.
 */
#include "app/cli/po_commands.h"

#include <string>

#include "app/cli/lint_exit_codes.h"
#include "app/window_controller/app_identity.h"
#include "lint/report_text.h"
#include "lint/workspace_lint.h"
#include "platform/file_error.h"
#include "platform/processor_count.h"
#include "po/po_export.h"
#include "po/po_import.h"
#include "po/translation_status.h"

namespace scrivolt {

int RunExportCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors) {
    po::ExportOptions options;
    options.AnsiShift = line.AnsiShift.value_or(false);
    options.MaxWidth = line.MaxWidth;
    options.Generator = "scrivolt-cli " + std::string(ProductVersion);
    options.Jobs = line.Jobs != 0 ? line.Jobs : platform::UsableProcessorCount();
    try {
        po::ExportWorkspace(line.WorkDir, line.Scripts, options,
                            [&](std::string_view text) { output.Write(std::string(text) + "\n"); });
    } catch (const platform::FileError& failure) {
        errors.Write(std::string("scrivolt-cli: ") + failure.what() + "\n");
        return ExitUnreadable;
    }
    return ExitClean;
}

// Imports first, then lints what changed with the same ANSI setting and number of jobs, so both
// steps read the scripts alike.
int RunImportCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors) {
    lint::LintOptions options;
    options.AnsiShift = line.AnsiShift.value_or(false);
    options.MaxWidth = line.MaxWidth;
    options.For = lint::Audience::CommandLine;
    options.Jobs = line.Jobs != 0 ? line.Jobs : platform::UsableProcessorCount();
    po::ImportResult imported;
    // Keeps its default value when the import changes no script; the exit status below reads it in
    // either case.
    lint::WorkspaceLint linted;
    try {
        imported = po::ImportWorkspace(line.WorkDir, line.PoFiles, options.AnsiShift, options.Jobs,
                                       [&](std::string_view text) { output.Write(std::string(text) + "\n"); });
        // Written before the lint starts, so the import's outcome is in the log even when the lint
        // then fails to read a file.
        output.Write(po::ImportSummaryLine(imported) + "\n");
        // Only the scripts the import changed: the rest are as they were.
        if (!imported.ChangedScripts.empty()) linted = lint::LintWorkspace(line.WorkDir, imported.ChangedScripts, options);
    } catch (const po::PoFileError& failure) {
        errors.Write(std::string("scrivolt-cli: ") + failure.what() + "\n");
        return ExitUnreadable;
    } catch (const platform::FileError& failure) {
        errors.Write(std::string("scrivolt-cli: ") + failure.what() + "\n");
        return ExitUnreadable;
    }
    // Without this test an import that changed nothing would log the summary of a lint that never
    // ran.
    if (!imported.ChangedScripts.empty()) {
        for (const auto& script : linted.Scripts)
            for (const std::string& text : lint::ScriptCommandLineLines(script.Name, script.Result))
                output.Write(text + "\n");
        output.Write(lint::SummaryLine(linted) + "\n");
    }
    // Either step can raise the status: an import error counts even when the changed scripts lint
    // without errors.
    return imported.Errors != 0 || linted.Errors() != 0 ? ExitFindings : ExitClean;
}

int RunStatusCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors) {
    std::vector<po::ScriptStatus> scripts;
    try {
        // All figures are gathered before the first line is written, so a file that cannot be read
        // leaves no partial table.
        scripts = po::WorkspaceStatus(line.WorkDir, line.AnsiShift.value_or(false));
    } catch (const platform::FileError& failure) {
        errors.Write(std::string("scrivolt-cli: ") + failure.what() + "\n");
        return ExitUnreadable;
    }
    // Summed from the same figures the lines show; with no scripts, only the total line is
    // written.
    po::TranslationFigures total;
    for (const po::ScriptStatus& script : scripts) {
        output.Write("txt/" + script.Name + ": " + po::FiguresText(script.Figures) + "\n");
        total += script.Figures;
    }
    output.Write("Всего: " + po::FiguresText(total) + "\n");
    return ExitClean;
}

}  // namespace scrivolt
