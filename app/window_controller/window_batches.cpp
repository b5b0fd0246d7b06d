#include "app/window_controller/window_batches.h"

#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"
#include "app/window_controller/window_check.h"
#include "lint/compile_gate.h"
#include "lint/report_text.h"
#include "run_control/workspace_settings.h"

namespace scrivolt {

namespace {

void CompileChecked(BatchHost& host, const std::filesystem::path& workDir) {
    const WorkspaceSettings settings = ReadWorkspaceSettings(workDir);
    if (const auto mismatch = AnsiMismatchLine(settings, host.AnsiShift(), SettingAudience::Window))
        host.AppendLine(*mismatch);
    lint::LintOptions options;
    options.For = lint::Audience::Window;
    options.MaxWidth = settings.MaxWidth;
    const lint::LintedCompileSummary summary = lint::RunCountedLintedCompileBatch(host, workDir, {}, options);
    // The findings came script by script; their sum closes the log, in view.
    if (summary.Errors != 0 || summary.Warnings != 0)
        host.AppendLine(lint::WindowHeadline(summary.Errors, summary.Warnings));
}

}  // namespace

BatchFunctions WindowBatches() { return {RunDecompileBatch, CompileChecked, RunCheckBatch, RunFixBatch}; }

}  // namespace scrivolt
