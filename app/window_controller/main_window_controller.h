#pragma once
// The main window's behaviour, free of any toolkit: the Idle and Busy states,
// which controls are enabled, the close button's caption, the cancel and close
// rules, and what follows a failure. A window view forwards its events to the
// handlers; the controller is the host of the batches those handlers run.
// Log lines go to the view in blocks, at each pump and at the batch's end,
// since a control that takes them one by one costs far more per line.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_controller/log_file.h"
#include "app/window_controller/main_window_view.h"
#include "run_control/batch_host.h"

namespace scrivolt {

// A batch as the window runs it: the decompile or the compile batch.
using BatchFunction = std::function<void(BatchHost& host, const std::filesystem::path& workDir)>;

// The lint without a compile; returns the scripts its fix would mend.
using CheckFunction = std::function<std::vector<std::string>(BatchHost& host, const std::filesystem::path& workDir)>;
// The fix of the scripts named.
using FixFunction = std::function<void(BatchHost& host, const std::filesystem::path& workDir,
                                       const std::vector<std::string>& scripts)>;

struct BatchFunctions {
    BatchFunction Decompile;
    BatchFunction Compile;
    CheckFunction Check = nullptr;
    FixFunction Fix = nullptr;
};

class MainWindowController final : public BatchHost {
public:
    // `workDir` is the folder that holds src, txt and dst. `userSettingsFolder`
    // keeps what the window remembers between runs (settings.ini); none when empty.
    MainWindowController(MainWindowView& view, BatchFunctions batches, std::filesystem::path workDir,
                         std::filesystem::path userSettingsFolder = {});

    // Once, while the window is created and before it is shown: caption
    // "Закрыть", the title naming the folder, its scrivolt.log opened, and
    // ASCII_ANSI set as the folder's settings file records it.
    void FormCreate();
    // Shows the window where it was last closed, or centred when that is off every screen.
    void ShowWindow();
    // Lets the user pick another working folder in the platform's dialog.
    void ButtonFolderClick();
    // A folder dropped on the window becomes the working folder (not while a batch runs).
    void FolderDropped(const std::filesystem::path& folder);
    // The folder the window works in now.
    const std::filesystem::path& WorkDir() const noexcept { return workDir_; }
    // A batch of this window runs: closing the window then only hides it.
    bool Running() const noexcept { return run_.Busy(); }
    const RunState& Run() const noexcept { return run_; }
    // Cancels a running batch; otherwise closes the window.
    void ButtonCloseClick();
    void ButtonDECClick();
    void ButtonCOMPClick();
    // Lints the folder's scripts without compiling; ButtonFIX is enabled
    // when the fix has something to mend in them.
    void ButtonCHECKClick();
    // Mends the scripts the last check offered, as they are on disk now,
    // then checks again.
    void ButtonFIXClick();
    // The user double-clicked a log line or pressed Enter on it (UTF-8): a
    // finding's line opens its script at its line, any other does nothing.
    void LogLineActivated(std::string_view line);
    // The editor command, with {file} and {line}, in place of the one the
    // user settings file names; empty: that one, or the system's default
    // program for the script when it names none.
    void SetEditorCommand(std::string command);
    // The window is closing (always accepted): a running batch is asked to
    // stop, and the window's place is remembered.
    void FormClose();

    // BatchHost
    void AppendLine(std::string_view line) override;
    void ProcessMessages() override;
    void ProcessMessagesBeforeIdle() override;
    bool AnsiShift() const override;
    RunState& Run() override { return run_; }
    // The start controls off and the close button reading "Отмена" while a
    // batch runs; on and "Закрыть" again once it has ended.
    void ShowBatchRunning(bool running) override;

private:
    void SetStartControlsEnabled(bool enabled);
    bool RunBatch(const BatchFunction& batch);
    void TakeWorkspaceSettings();
    void FlushLog();
    void OpenFolder(std::filesystem::path folder);
    void ShowFolderInTitle();
    void OpenLogFile();
    // Shows `line` in the window only: it says why the log file does not take it.
    void ShowOutsideLogFile(std::string_view line);
    void RememberFolder();
    template <typename Change>
    void ChangeUserSettings(Change change);

    MainWindowView& view_;
    BatchFunctions batches_;
    std::filesystem::path workDir_;
    std::filesystem::path userSettingsFolder_;
    LogFile logFile_;
    std::string pendingLines_;  // lines not yet shown, each followed by LF
    std::vector<std::string> fixOffer_;  // the scripts the last check found mendable
    std::string editorCommand_;
    RunState run_;
};

}  // namespace scrivolt
