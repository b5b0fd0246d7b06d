#pragma once
// What the main window's behaviour asks of a window toolkit. The Qt window and
// the Win32 window each implement it; MainWindowController decides what to ask.
#include <string_view>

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
    // Enables or disables ButtonDEC, ButtonCOMP, ButtonCHECK and ASCII_ANSI together.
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
};

}  // namespace scrivolt
