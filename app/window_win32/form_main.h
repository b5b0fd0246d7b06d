#pragma once
// Scrivolt's main window in Win32: the two batch buttons, the ANSI shift check
// box, the close button that cancels a running batch, and the log. A thin view:
// its events go to MainWindowController, which runs the batches on the
// window's thread and decides what the controls show.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "app/window_controller/main_window_controller.h"
#include "app/window_controller/main_window_view.h"
#include "app/window_win32/win32_handles.h"

namespace scrivolt {

// Asks for a working folder, opened at the one given; the default is the system's folder dialog.
using FolderAsker = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)>;

class TFormMain final : private MainWindowView {
public:
    // Creates the window hidden. `workDir` is the folder that holds src, txt
    // and dst; `userSettingsFolder` keeps what the window remembers between
    // runs (none when empty).
    explicit TFormMain(BatchFunctions batches, std::filesystem::path workDir = ".",
                       std::filesystem::path userSettingsFolder = {});
    ~TFormMain() override;
    TFormMain(const TFormMain&) = delete;
    TFormMain& operator=(const TFormMain&) = delete;

    // The per-user editor command ({file}, {line}); empty: the default program.
    void SetEditorCommand(std::string command);
    // Centres the window on the primary screen's work area and shows it.
    void ShowCentred() override;
    // Shows the window where it was last closed, else centred.
    void ShowRemembered();
    // Tests answer the folder dialog in its place.
    void SetFolderAsker(FolderAsker asker);
    // The folder the window works in now.
    const std::filesystem::path& WorkDir() const noexcept { return controller_.WorkDir(); }
    // Whether a batch of this window runs, and whether its user asked it to stop.
    const RunState& Run() const noexcept { return controller_.Run(); }

    // The form's own window; null once it has been destroyed.
    HWND Handle() const noexcept { return window_.get(); }
    // True once a WM_QUIT has been met by the pump that runs between files:
    // the message loop ends when the handler running the batch returns.
    bool Terminated() const noexcept { return terminated_; }
    int ExitCode() const noexcept { return exitCode_; }
    // Gives a message taken from the queue to the form's keyboard handling
    // (Tab, Escape) or dispatches it.
    void DispatchQueuedMessage(MSG& message);

private:
    int dpi_;
    win32::UniqueFont font_;
    win32::UniqueIcon bigIcon_;
    win32::UniqueIcon smallIcon_;
    win32::UniqueWindow window_;

public:
    // The controls, in tab order; the form's window owns them.
    HWND const ButtonClose;
    HWND const ButtonDEC;
    HWND const ButtonCOMP;
    HWND const ASCII_ANSI;
    HWND const ButtonFolder;
    HWND const ButtonCHECK;
    HWND const ButtonFIX;
    HWND const LOG;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void HandleCommand(int id, HWND control);
    void HandleClose();
    void HandleDrop(HDROP drop);
    bool TranslateDialogMessage(MSG& message);
    HWND MakeControl(int id);
    int Scale(int pixels) const;
    // Places LOG in a client area of this size, its right and bottom edges
    // a margin in from the area's.
    void PlaceLog(int clientWidth, int clientHeight);
    // Lays the form out again for a monitor of `dpi`, in the frame Windows suggests.
    void ChangeDpi(int dpi, const RECT& suggested);

    // MainWindowView
    void AppendLogLines(std::string_view lines) override;
    void ProcessMessages() override;
    bool AnsiShiftChecked() const override;
    void SetAnsiShiftChecked(bool checked) override;
    void SetStartControlsEnabled(bool enabled) override;
    void SetFixEnabled(bool enabled) override;
    void SetCloseCaption(std::string_view caption) override;
    void FocusCloseButton() override;
    void CloseWindow() override;
    void ShowError(std::string_view title, std::string_view text) override;
    void SetTitle(std::string_view title) override;
    std::optional<std::filesystem::path> AskForFolder(const std::filesystem::path& start) override;
    WindowPlacement Placement() const override;
    std::vector<ScreenArea> Screens() const override;
    void ShowAt(const WindowPlacement& placement) override;

    // The control that had the focus when the window was last deactivated.
    HWND lastFocus_;
    bool terminated_ = false;
    int exitCode_ = 0;
    FolderAsker askForFolder_;
    MainWindowController controller_;
};

}  // namespace scrivolt
