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

#include "app/window_controller/main_window_view.h"
#include "run_control/batch_host.h"

namespace scrivolt {

// A batch as the window runs it: the decompile or the compile batch.
using BatchFunction = std::function<void(BatchHost& host, const std::filesystem::path& workDir)>;

struct BatchFunctions {
    BatchFunction Decompile;
    BatchFunction Compile;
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
    void RunBatch(const BatchFunction& batch);
    void TakeWorkspaceSettings();
    void FlushLog();

    MainWindowView& view_;
    BatchFunctions batches_;
    std::filesystem::path workDir_;
    std::string pendingLines_;  // lines not yet shown, each followed by LF
};

}  // namespace scrivolt
