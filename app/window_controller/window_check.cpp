/*
 * Checks the scripts of a working folder and mends chosen ones, logging through the batch host.
 * The check returns the names of the scripts it found mendable, and the mending takes such a list.
 * Both get their options from the same function and run inside a BatchBracket, which is asked
 * before each script whether to go on.
 */
#include "app/window_controller/window_check.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "lint/report_text.h"
#include "lint/script_fix.h"
#include "lint/workspace_fix.h"
#include "lint/workspace_lint.h"
#include "lint/workspace_scripts.h"
#include "platform/folder_tree.h"
#include "run_control/batch_bracket.h"
#include "run_control/workspace_settings.h"

namespace scrivolt {

namespace {

struct Mendable {
    std::string Name;
    std::vector<lint::FixChange> Changes;
};

// Must run before RunCheckBatch moves the names out of the list.
void LogOffer(BatchHost& host, const std::vector<Mendable>& mendable) {
    if (mendable.empty()) return;
    for (const Mendable& script : mendable)
        host.AppendLine(script.Name + ": можно исправить: " + lint::FixChangesText(script.Changes) +
                        "; прежний скрипт сохранится как " + script.Name + ".bak");
    const std::size_t n = mendable.size();
    host.AppendLine("Нажмите «Исправить», чтобы исправить " + std::to_string(n) + " " +
                    std::string(lint::RussianPlural(n, "скрипт", "скрипта", "скриптов")));
}

}  // namespace

lint::LintOptions WindowLintOptions(BatchHost& host, const std::filesystem::path& workDir) {
    const WorkspaceSettings settings = ReadWorkspaceSettings(workDir);
    // The mismatch is only logged; the options below still follow the box, not the folder's
    // record.
    if (const auto mismatch = AnsiMismatchLine(settings, host.AnsiShift(), SettingAudience::Window))
        host.AppendLine(*mismatch);
    lint::LintOptions options;
    options.AnsiShift = host.AnsiShift();
    options.For = lint::Audience::Window;
    options.MaxWidth = settings.MaxWidth;
    return options;
}

std::vector<std::string> RunCheckBatch(BatchHost& host, const std::filesystem::path& workDir) {
    const lint::LintOptions options = WindowLintOptions(host, workDir);
    BatchBracket bracket(host, "Проверка скриптов...");
    std::vector<std::string> links;
    const std::vector<lint::ChosenScript> chosen = lint::ChooseScripts(workDir, {}, &links);
    for (const std::string& link : links) host.AppendLine(platform::SkippedLinkLine(link, "txt"));
    if (chosen.empty()) host.AppendLine("Файлов НЕТ!");
    lint::WorkspaceLint lint;
    std::vector<Mendable> mendable;
    // One memory serves all the scripts. ReadChosenScript has to come first in each round, since
    // the lint and the fix both work on memory.ScriptText.
    lint::LintMemory memory;
    for (const lint::ChosenScript& script : chosen) {
        // A cancel ends only the loop: the scripts linted so far are still reported, offered and
        // returned.
        if (!bracket.MayBeginNextFile()) break;
        const std::optional<lint::OriginalFile> original = lint::ReadChosenScript(script, memory);
        // Null when the script has no original; the lint and the fix then get the script's text
        // alone.
        const lint::OriginalFile* originalFile = original ? &*original : nullptr;
        lint.Scripts.push_back({script.Name, lint::LintScript(memory.ScriptText, originalFile, options, &memory)});
        lint::ScriptFix fix = lint::FixScript(memory.ScriptText, originalFile, options, &memory);
        // Only the list of changes is kept, for the offer; the rest of the fix result is dropped.
        if (!fix.Changes.empty()) mendable.push_back({script.Name, std::move(fix.Changes)});
    }
    // The summary goes before the findings and, when there are any, after
    // them too, so that a long list still ends with it.
    const std::vector<std::string> lines = lint::WindowLines(lint);
    for (const std::string& line : lines) host.AppendLine(line);
    LogOffer(host, mendable);
    // The first line is the summary. A single line means no findings follow it, so it is not
    // repeated.
    if (lines.size() > 1) host.AppendLine(lines.front());
    bracket.Finish();
    std::vector<std::string> offered;
    for (Mendable& script : mendable) offered.push_back(std::move(script.Name));
    return offered;
}

void RunFixBatch(BatchHost& host, const std::filesystem::path& workDir, const std::vector<std::string>& scripts) {
    const lint::LintOptions options = WindowLintOptions(host, workDir);
    BatchBracket bracket(host, "Исправление скриптов...");
    // Listed once before the loop, so a script removed after that is still handed to FixWorkspace.
    const std::vector<std::string> present = platform::TreeMatches(platform::WalkFolderTree(workDir / "txt"), "*.txt");
    for (const std::string& name : scripts) {
        if (!bracket.MayBeginNextFile()) break;
        if (std::find(present.begin(), present.end(), name) == present.end()) continue;
        // One name per call, so that a cancel can take effect between scripts.
        lint::FixWorkspace(workDir, {name}, options, [&](std::string_view line) { host.AppendLine(line); });
    }
    bracket.Finish();
}

}  // namespace scrivolt
