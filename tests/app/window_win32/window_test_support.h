#pragma once
// Helpers of the Win32 window tests: the controls as the user sees them,
// actions run by the message loop, the real error box, and a loop with a guard.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "app/window_win32/form_main.h"
#include "run_control/batch_host.h"

namespace testing_support {

// A control's text in UTF-8.
std::string TextOf(HWND window);
// The log's lines, split at its CR LF line ends.
std::vector<std::string> LogLines(const scrivolt::TFormMain& form);
bool IsChecked(HWND box);

// Removes every message left in this thread's queue, WM_QUIT included, so
// that one test's leftovers reach no other test's loop.
void DrainMessageQueue();

// A message-only window that runs actions the message loop takes from the
// queue: during a batch, at its next pump, like a click made meanwhile.
class ActionWindow {
public:
    ActionWindow();
    ~ActionWindow();
    ActionWindow(const ActionWindow&) = delete;
    ActionWindow& operator=(const ActionWindow&) = delete;

    void Post(std::function<void()> action) const;
    // Posts WM_QUIT with -1 after `milliseconds`, so a loop that would not end fails the test.
    void QuitAfter(UINT milliseconds) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_;
};

// Runs the program's message loop with `start` as its first action; -1 when
// it is still running after a generous time.
int RunUntilQuit(scrivolt::TFormMain& form, std::function<void()> start);

// Posts a click to a button, to be handled by whichever loop takes it.
void PostClick(HWND button);
// Posts a key press of Escape to `window`.
void PostEscape(HWND window);
// Hands a press of Escape on `window` to the form's loop handling at once,
// with the given keys (VK_SHIFT...) held down meanwhile.
void PressEscape(scrivolt::TFormMain& form, HWND window, const std::vector<int>& heldKeys);

// A batch host that passes everything on to the window's and calls OnLine
// after each log line: a real batch, timed by what it logs.
class HookedHost final : public scrivolt::BatchHost {
public:
    HookedHost(scrivolt::BatchHost& inner, std::function<void(std::string_view)> onLine)
        : inner_(inner), onLine_(std::move(onLine)) {}
    void AppendLine(std::string_view line) override {
        inner_.AppendLine(line);
        onLine_(line);
    }
    void ProcessMessages() override { inner_.ProcessMessages(); }
    void ProcessMessagesBeforeIdle() override { inner_.ProcessMessagesBeforeIdle(); }
    bool AnsiShift() const override { return inner_.AnsiShift(); }
    scrivolt::RunState& Run() override { return inner_.Run(); }
    void ShowBatchRunning(bool running) override { inner_.ShowBatchRunning(running); }

private:
    scrivolt::BatchHost& inner_;
    std::function<void(std::string_view)> onLine_;
};

// What a message box showed while it was open, read by a timer that then pressed OK.
struct ErrorBoxSeen {
    int Count = 0;
    std::string Title;
    std::string Text;
    HWND Owner = nullptr;
    bool OkOnly = false;
    bool ErrorIcon = false;
    bool StartControlsEnabled = false;  // the form's, while the box was open
    std::string CloseCaption;           // the form's, while the box was open
};

// Runs `action`; every message box of this thread titled `title` that opens
// meanwhile is read and closed with OK.
ErrorBoxSeen WatchErrorBoxes(const scrivolt::TFormMain& form, std::string_view title,
                             const std::function<void()>& action);

}  // namespace testing_support
