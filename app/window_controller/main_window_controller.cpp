#include "app/window_controller/main_window_controller.h"

#include <exception>
#include <utility>

#include "app/window_controller/app_identity.h"
#include "app/window_controller/finding_open.h"
#include "run_control/batch_bracket.h"
#include "run_control/filler_block.h"
#include "run_control/run_flags.h"
#include "run_control/workspace_settings.h"

namespace scrivolt {

namespace {
constexpr std::size_t PendingLogLimit = 64 * 1024;
}  // namespace

MainWindowController::MainWindowController(MainWindowView& view, BatchFunctions batches,
                                           std::filesystem::path workDir)
    : view_(view), batches_(std::move(batches)), workDir_(std::move(workDir)) {}

void MainWindowController::FormCreate() {
    view_.SetCloseCaption(CloseCaptionIdle);
    busy = 0;
    cancel = 0;
    BuildFillerBlock();
    TakeWorkspaceSettings();
}

// The box as the folder's scripts were made, so that a compile after a
// restart uses the setting the decompile used. A file that cannot be read
// leaves the box as it is and says why.
void MainWindowController::TakeWorkspaceSettings() {
    try {
        if (const auto ansi = ReadWorkspaceSettings(workDir_).AnsiShift) view_.SetAnsiShiftChecked(*ansi);
    } catch (const std::exception& failure) {
        AppendLine(failure.what());
        FlushLog();
    }
}

void MainWindowController::ButtonCloseClick() {
    if (busy != 0) {
        // The batch sees the request before its next file and ends there.
        cancel = 1;
        return;
    }
    view_.CloseWindow();
}

// The offer belongs to the check that made it: any other batch withdraws it.
void MainWindowController::ButtonDECClick() {
    fixOffer_.clear();
    RunBatch(batches_.Decompile);
}

void MainWindowController::ButtonCOMPClick() {
    fixOffer_.clear();
    RunBatch(batches_.Compile);
}

void MainWindowController::ButtonCHECKClick() {
    fixOffer_.clear();
    std::vector<std::string> offer;
    const bool ran = RunBatch([&](BatchHost& host, const std::filesystem::path& workDir) {
        offer = batches_.Check(host, workDir);
    });
    if (!ran) return;
    fixOffer_ = std::move(offer);
    view_.SetFixEnabled(!fixOffer_.empty());
}

void MainWindowController::ButtonFIXClick() {
    if (busy != 0 || fixOffer_.empty()) return;
    const std::vector<std::string> scripts = std::move(fixOffer_);
    fixOffer_.clear();
    const bool ran = RunBatch([&](BatchHost& host, const std::filesystem::path& workDir) {
        batches_.Fix(host, workDir, scripts);
    });
    // What is left to mend, or to fix by hand, shows in a fresh check.
    if (ran && cancel == 0) ButtonCHECKClick();
}

void MainWindowController::SetEditorCommand(std::string command) { editorCommand_ = std::move(command); }

void MainWindowController::LogLineActivated(std::string_view line) {
    if (busy != 0) return;
    if (const auto failure = OpenFinding(line, workDir_, editorCommand_)) AppendLine(*failure);
    FlushLog();
}

void MainWindowController::FormClose() {
    if (busy != 0) cancel = 1;
}

bool MainWindowController::RunBatch(const BatchFunction& batch) {
    try {
        batch(*this, workDir_);
    } catch (const std::exception& failure) {
        // The batch's bracket has already returned the window to Idle, so the
        // user can fix the cause and start again once the box is closed; the
        // log shows every line before the box does.
        FlushLog();
        view_.ShowError(ApplicationTitle, failure.what());
        return false;
    }
    FlushLog();
    return true;
}

void MainWindowController::FlushLog() {
    if (pendingLines_.empty()) return;
    pendingLines_.pop_back();  // the last line's LF
    view_.AppendLogLines(pendingLines_);
    pendingLines_.clear();
}

void MainWindowController::AppendLine(std::string_view line) {
    pendingLines_ += line;
    pendingLines_ += '\n';
    // A file that logs without end hands its lines on in blocks of this size,
    // so that they are copied once while still in the cache.
    if (pendingLines_.size() >= PendingLogLimit) FlushLog();
}

void MainWindowController::ProcessMessages() {
    FlushLog();
    view_.ProcessMessages();
}

void MainWindowController::ProcessMessagesBeforeIdle() { ProcessMessages(); }

bool MainWindowController::AnsiShift() const { return view_.AnsiShiftChecked(); }

void MainWindowController::SetStartControlsEnabled(bool enabled) {
    // A disabled control cannot keep the focus; ButtonClose takes it, so that
    // Escape still cancels the batch.
    if (!enabled) view_.FocusCloseButton();
    view_.SetStartControlsEnabled(enabled);
    view_.SetFixEnabled(enabled && !fixOffer_.empty());
}

void MainWindowController::SetCloseCaption(std::string_view caption) { view_.SetCloseCaption(caption); }

}  // namespace scrivolt
