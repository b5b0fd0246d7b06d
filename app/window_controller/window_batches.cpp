#include "app/window_controller/window_batches.h"

#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"
#include "lint/compile_gate.h"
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
    (void)lint::RunLintedCompileBatch(host, workDir, {}, options);
}

}  // namespace

BatchFunctions WindowBatches() { return {RunDecompileBatch, CompileChecked}; }

}  // namespace scrivolt
