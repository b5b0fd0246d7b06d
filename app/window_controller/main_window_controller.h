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
    // `workDir` is the folder that holds src, txt and dst.
    MainWindowController(MainWindowView& view, BatchFunctions batches, std::filesystem::path workDir);

    // Once, while the window is created and before it is shown: caption
    // "Закрыть", busy := 0, cancel := 0, the FillerBlock built, and
    // ASCII_ANSI set as the folder's settings file records it.
    void FormCreate();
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
    // The per-user editor command, with {file} and {line}; empty: the
    // system's default program for the script.
    void SetEditorCommand(std::string command);
    // The window is closing (always accepted): a running batch is asked to stop.
    void FormClose();

    // BatchHost
    void AppendLine(std::string_view line) override;
    void ProcessMessages() override;
    void ProcessMessagesBeforeIdle() override;
    bool AnsiShift() const override;
    void SetStartControlsEnabled(bool enabled) override;
    void SetCloseCaption(std::string_view caption) override;

private:
    bool RunBatch(const BatchFunction& batch);
    void TakeWorkspaceSettings();
    void FlushLog();

    MainWindowView& view_;
    BatchFunctions batches_;
    std::filesystem::path workDir_;
    std::string pendingLines_;  // lines not yet shown, each followed by LF
    std::vector<std::string> fixOffer_;  // the scripts the last check found mendable
    std::string editorCommand_;
};

}  // namespace scrivolt
