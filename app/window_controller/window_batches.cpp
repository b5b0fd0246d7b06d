#include "app/window_controller/window_batches.h"

#include "app/window_controller/window_check.h"
#include "app/window_controller/window_messages.h"
#include "app/window_controller/working_folder.h"
#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"
#include "lint/compile_gate.h"
#include "lint/report_text.h"
#include "lint/script_model.h"
#include "platform/folder_listing.h"
#include "po/translation_status.h"
#include "run_control/workspace_settings.h"

namespace scrivolt {

namespace {

// The lint's counts for the summary that closes the log.
lint::LintedCompileSummary CompileChecked(BatchHost& host, const std::filesystem::path& workDir) {
    return lint::RunCountedLintedCompileBatch(host, workDir, {}, WindowLintOptions(host, workDir));
}

// A folder that lacks what the batch reads is no failure but a step the user
// has not taken yet: the log says which, and the window stays as it was.
bool HasFolder(BatchHost& host, const std::filesystem::path& workDir, const char* name,
               std::string (*missingLine)(const std::filesystem::path&)) {
    if (IsFolder(workDir / name)) return true;
    host.AppendLine(IsFolder(workDir) ? missingLine(workDir) : MissingFolderLine(workDir));
    return false;
}

// How much of the game is translated, as the last line; a batch that was
// cancelled, or a folder with no text to translate, ends without it. The
// scripts a decompile has just written are their originals: their messages
// were counted as they were made, none translated, and only the other
// scripts of txt are read again.
void TranslationShare(BatchHost& host, const std::filesystem::path& workDir, const DecompileSummary& decompiled = {}) {
    if (host.Run().CancelAsked()) return;
    try {
        po::TranslationFigures total;
        total.Messages = decompiled.TextMessages;
        // The setting the scripts were made with, as the folder records it:
        // a box set otherwise would count every message as translated.
        const bool ansiShift = ReadWorkspaceSettings(workDir).AnsiShift.value_or(host.AnsiShift());
        for (const po::ScriptStatus& script : po::WorkspaceStatus(workDir, ansiShift, decompiled.Scripts))
            total += script.Figures;
        if (total.Messages != 0) host.AppendLine(po::TranslatedShareText(total));
    } catch (const std::exception& failure) {
        host.AppendLine("Доля перевода не подсчитана. " + RussianFailure(failure));
    }
}

void Decompile(BatchHost& host, const std::filesystem::path& workDir) {
    if (!HasFolder(host, workDir, "src", MissingSourcesLine)) return;
    // The folder for the scripts is the window's to make, as dst is the
    // compile's: a translator told to make src need not know of txt.
    if (!IsFolder(workDir / "txt")) {
        platform::EnsureFolder(workDir / "txt");
        host.AppendLine("Создана папка для сценариев: " + FolderText(workDir / "txt"));
    }
    const DecompileSummary written = RunCountedDecompileBatch(host, workDir, lint::HoldsText);
    host.AppendLine(ScriptsPlaceLine(workDir));
    TranslationShare(host, workDir, written);
}

void Compile(BatchHost& host, const std::filesystem::path& workDir) {
    if (!HasFolder(host, workDir, "txt", MissingScriptsLine)) return;
    const lint::LintedCompileSummary summary = CompileChecked(host, workDir);
    host.AppendLine(MessageFilesPlaceLine(workDir));
    // The findings came script by script; their sum closes the log, in view.
    if (summary.Errors != 0 || summary.Warnings != 0)
        host.AppendLine(lint::WindowHeadline(summary.Errors, summary.Warnings));
    TranslationShare(host, workDir);
}

std::vector<std::string> Check(BatchHost& host, const std::filesystem::path& workDir) {
    if (!HasFolder(host, workDir, "txt", MissingScriptsLine)) return {};
    std::vector<std::string> offer = RunCheckBatch(host, workDir);
    TranslationShare(host, workDir);
    return offer;
}

}  // namespace

BatchFunctions WindowBatches() { return {Decompile, Compile, Check, RunFixBatch}; }

}  // namespace scrivolt
