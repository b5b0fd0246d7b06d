#include "app/window_controller/main_window_controller.h"

#include <ctime>
#include <exception>
#include <utility>

#include "app/window_controller/app_identity.h"
#include "app/window_controller/finding_open.h"
#include "app/window_controller/window_messages.h"
#include "app/window_controller/working_folder.h"
#include "platform/local_time.h"
#include "platform/text_file_form.h"
#include "platform/user_folders.h"
#include "run_control/workspace_settings.h"

namespace scrivolt {

namespace {
constexpr std::size_t PendingLogLimit = 64 * 1024;
// The close button cancels a running batch and closes an idle window.
constexpr std::string_view CloseCaptionIdle = "Закрыть";
constexpr std::string_view CloseCaptionBusy = "Отмена";
}  // namespace

MainWindowController::MainWindowController(MainWindowView& view, BatchFunctions batches,
                                           std::filesystem::path workDir, std::filesystem::path userSettingsFolder)
    : view_(view),
      batches_(std::move(batches)),
      workDir_(std::move(workDir)),
      userSettingsFolder_(std::move(userSettingsFolder)),
      logFile_(platform::NewTextFileStart(), platform::TextLineEnd()) {}

void MainWindowController::FormCreate() {
    view_.SetCloseCaption(CloseCaptionIdle);
    ShowFolderInTitle();
    OpenLogFile();
    // A folder the window merely fell back on (the desktop, say) is not
    // remembered over the last real one.
    if (IsFolder(workDir_ / "src") || IsFolder(workDir_ / "txt")) RememberFolder();
    TakeWorkspaceSettings();
}

void MainWindowController::ShowWindow() {
    const std::optional<WindowPlacement> remembered = ReadUserSettings(userSettingsFolder_).Window;
    if (remembered && PlacementOnScreen(*remembered, view_.Screens())) {
        view_.ShowAt(*remembered);
        return;
    }
    view_.ShowCentred();
}

void MainWindowController::ButtonFolderClick() {
    if (run_.Busy()) return;
    if (const auto chosen = view_.AskForFolder(workDir_)) OpenFolder(*chosen);
}

void MainWindowController::FolderDropped(const std::filesystem::path& folder) {
    if (run_.Busy()) return;
    if (!IsFolder(folder)) {
        AppendLine("«" + FolderText(folder) + "» не папка: перетащите в окно папку перевода, в которой лежит src.");
        FlushLog();
        return;
    }
    OpenFolder(folder);
}

void MainWindowController::OpenFolder(std::filesystem::path folder) {
    // The fix offered was for the scripts of the folder left.
    fixOffer_.clear();
    view_.SetFixEnabled(false);
    workDir_ = platform::FullPath(folder);
    ShowFolderInTitle();
    OpenLogFile();
    AppendLine("Папка перевода: " + FolderText(workDir_));
    FlushLog();
    RememberFolder();
    TakeWorkspaceSettings();
}

void MainWindowController::ShowFolderInTitle() {
    view_.SetTitle(std::string(WindowCaption) + " — " + FolderText(workDir_));
}

// Each run, and each folder opened, starts its part of the folder's log with
// the date and time. A folder that is not there has no log to keep.
void MainWindowController::OpenLogFile() {
    FlushLog();
    if (!IsFolder(workDir_)) {
        logFile_.Close();
        return;
    }
    const std::string header = LogFileHeader(platform::LocalTimeText(std::time(nullptr)), workDir_);
    if (const auto failure = logFile_.Open(workDir_, header)) ShowOutsideLogFile(*failure);
}

void MainWindowController::ShowOutsideLogFile(std::string_view line) {
    FlushLog();
    view_.AppendLogLines(line);
}

template <typename Change>
void MainWindowController::ChangeUserSettings(Change change) {
    if (userSettingsFolder_.empty()) return;
    UserSettings settings = ReadUserSettings(userSettingsFolder_);
    change(settings);
    WriteUserSettings(userSettingsFolder_, settings);
}

void MainWindowController::RememberFolder() {
    try {
        ChangeUserSettings([this](UserSettings& settings) { settings.LastFolder = workDir_; });
    } catch (const std::exception& failure) {
        AppendLine("Папку не удалось запомнить до следующего запуска. " + RussianFailure(failure));
        FlushLog();
    }
}

// The box as the folder's scripts were made, so that a compile after a
// restart uses the setting the decompile used. A file that cannot be read
// leaves the box as it is and says why.
void MainWindowController::TakeWorkspaceSettings() {
    try {
        if (const auto ansi = ReadWorkspaceSettings(workDir_).AnsiShift) view_.SetAnsiShiftChecked(*ansi);
    } catch (const std::exception& failure) {
        AppendLine(RussianFailure(failure));
        FlushLog();
    }
}

void MainWindowController::ButtonCloseClick() {
    if (run_.Busy()) {
        // The batch sees the request before its next file and ends there.
        run_.AskToCancel();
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
    if (run_.Busy() || fixOffer_.empty()) return;
    const std::vector<std::string> scripts = std::move(fixOffer_);
    fixOffer_.clear();
    const bool ran = RunBatch([&](BatchHost& host, const std::filesystem::path& workDir) {
        batches_.Fix(host, workDir, scripts);
    });
    // What is left to mend, or to fix by hand, shows in a fresh check.
    if (ran && !run_.CancelAsked()) ButtonCHECKClick();
}

void MainWindowController::SetEditorCommand(std::string command) { editorCommand_ = std::move(command); }

// The settings file is read at each opening, so that an editor the user
// has just named there is taken without a restart.
void MainWindowController::LogLineActivated(std::string_view line) {
    if (run_.Busy()) return;
    const std::string editor =
        editorCommand_.empty() ? ReadUserSettings(userSettingsFolder_).Editor.value_or("") : editorCommand_;
    if (const auto failure = OpenFinding(line, workDir_, editor)) AppendLine(*failure);
    FlushLog();
}

void MainWindowController::FormClose() {
    run_.AskToCancel();
    try {
        ChangeUserSettings([this](UserSettings& settings) { settings.Window = view_.Placement(); });
    } catch (const std::exception&) {
        // The window is going: nobody is left to tell, and it opens centred next time.
    }
}

bool MainWindowController::RunBatch(const BatchFunction& batch) {
    try {
        batch(*this, workDir_);
    } catch (const std::exception& failure) {
        // The batch's bracket has already returned the window to Idle, so the
        // user can fix the cause and start again once the box is closed; the
        // log shows every line before the box does.
        // The box's text stays in the log, and in the log file.
        const std::string text = RussianFailure(failure);
        AppendLine(text);
        FlushLog();
        view_.ShowError(ApplicationTitle, text);
        return false;
    }
    FlushLog();
    return true;
}

void MainWindowController::FlushLog() {
    if (pendingLines_.empty()) return;
    // The same block in one write, so that a crash loses nothing shown.
    const auto failure = logFile_.Write(pendingLines_);
    pendingLines_.pop_back();  // the last line's LF
    view_.AppendLogLines(pendingLines_);
    pendingLines_.clear();
    if (failure) view_.AppendLogLines(*failure);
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

void MainWindowController::ShowBatchRunning(bool running) {
    if (running) {
        SetStartControlsEnabled(false);
        view_.SetCloseCaption(CloseCaptionBusy);
        return;
    }
    view_.SetCloseCaption(CloseCaptionIdle);
    SetStartControlsEnabled(true);
}

}  // namespace scrivolt
