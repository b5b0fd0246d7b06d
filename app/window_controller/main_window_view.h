#pragma once
// What the main window's behaviour asks of a window toolkit. The Qt window and
// the Win32 window each implement it; MainWindowController decides what to ask.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/window_controller/user_settings.h"

namespace scrivolt {

class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // Adds lines of UTF-8 text, separated by LF, at the end of LOG in one go
    // and shows the last of them.
    virtual void AppendLogLines(std::string_view lines) = 0;
    // Handles every pending window event, then returns.
    virtual void ProcessMessages() = 0;
    // The checked state of ASCII_ANSI.
    virtual bool AnsiShiftChecked() const = 0;
    virtual void SetAnsiShiftChecked(bool checked) = 0;
    // Enables or disables ButtonDEC, ButtonCOMP, ButtonCHECK, ASCII_ANSI and
    // ButtonFolder together.
    virtual void SetStartControlsEnabled(bool enabled) = 0;
    // Enables or disables ButtonFIX, which only a check with something to mend enables.
    virtual void SetFixEnabled(bool enabled) = 0;
    virtual void SetCloseCaption(std::string_view caption) = 0;
    // Gives ButtonClose the keyboard focus, so that Escape reaches it.
    virtual void FocusCloseButton() = 0;
    // Closes the window the way the close box does (the toolkit then calls FormClose).
    virtual void CloseWindow() = 0;
    // The platform's error box: `text` under `title`, an error icon and OK.
    virtual void ShowError(std::string_view title, std::string_view text) = 0;

    // The text of the window's title bar.
    virtual void SetTitle(std::string_view title) = 0;
    // The platform's own folder dialog, opened at `start`; none when the user cancels it.
    virtual std::optional<std::filesystem::path> AskForFolder(const std::filesystem::path& start) = 0;
    // The window's frame as it is now (its normal frame while maximized).
    virtual WindowPlacement Placement() const = 0;
    // The work areas of the screens attached.
    virtual std::vector<ScreenArea> Screens() const = 0;
    // Shows the window with the given frame, maximized if it says so.
    virtual void ShowAt(const WindowPlacement& placement) = 0;
    // Shows the window centred on its screen.
    virtual void ShowCentred() = 0;
};

}  // namespace scrivolt
