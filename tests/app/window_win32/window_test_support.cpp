/*
 * Drives the main window from within message loops on its own thread and reads back what its
 * controls show. One message-only window runs functions posted to it as soon as a loop dispatches
 * them; another polls on a timer for message boxes, which works because a modal box dispatches
 * messages itself while its caller waits. The queue, the timers, the keyboard table and the window
 * enumeration used here belong to one thread, so the helpers must run on the thread that owns the
 * form.
 */
#include "tests/app/window_win32/window_test_support.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "app/window_win32/message_loop.h"
#include "platform/windows/utf8_text.h"

namespace testing_support {

namespace {

constexpr wchar_t ActionClassName[] = L"ScrivoltTestActions";
constexpr wchar_t WatcherClassName[] = L"ScrivoltTestBoxWatcher";
// Its lParam carries a heap-allocated std::function that whoever takes the message from the queue
// must delete.
constexpr UINT RunAction = WM_APP + 1;
constexpr UINT_PTR GuardTimer = 1;
constexpr UINT_PTR WatchTimer = 2;
// The static control that holds a message box's text, and its icon's on
// Windows and on wine.
constexpr int BoxTextId = 0xFFFF;
constexpr int BoxIconIds[] = {0x14, 0x0440};

// Registering a name twice in one module fails, so a class already there is kept, with the
// procedure it was first given.
void RegisterOnce(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

HWND MakeMessageWindow(const wchar_t* className, void* owner) {
    HWND window = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
    // The owner is stored only after creation, so messages sent during CreateWindowExW find null
    // user data.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return window;
}

std::wstring ClassOf(HWND window) {
    std::array<wchar_t, 64> name{};
    const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
    return std::wstring(name.data(), static_cast<std::size_t>(std::max(length, 0)));
}

// Reads every open message box of this thread under one title, then presses its OK.
class BoxWatcher {
public:
    BoxWatcher(const scrivolt::TFormMain& form, std::string_view title) : form_(form), title_(title) {
        RegisterOnce(WatcherClassName, Procedure);
        window_ = MakeMessageWindow(WatcherClassName, this);
        // The first look comes about 50 ms after the start, and only while some loop dispatches
        // messages.
        SetTimer(window_, WatchTimer, 50, nullptr);
    }
    ~BoxWatcher() {
        KillTimer(window_, WatchTimer);
        DestroyWindow(window_);
    }
    // The window holds this object's address, which a copy would not share.
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    ErrorBoxSeen Seen;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* watcher = reinterpret_cast<BoxWatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_TIMER && watcher != nullptr) {
            EnumThreadWindows(GetCurrentThreadId(), &BoxWatcher::Visit, reinterpret_cast<LPARAM>(watcher));
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Returns TRUE in each case so that the enumeration goes on and one tick can handle several
    // boxes.
    static BOOL CALLBACK Visit(HWND box, LPARAM self) {
        auto& watcher = *reinterpret_cast<BoxWatcher*>(self);
        // #32770 is the system's window class for dialogs, message boxes included.
        if (ClassOf(box) != L"#32770" || !IsWindowVisible(box) || TextOf(box) != watcher.title_) return TRUE;
        // A posted OK takes effect later, so the box may still be open at the next tick and would
        // be counted twice.
        if (std::find(watcher.closed_.begin(), watcher.closed_.end(), box) != watcher.closed_.end()) return TRUE;
        watcher.Read(box);
        watcher.closed_.push_back(box);
        // Posted, not sent, so the box closes from its own loop after this enumeration has moved
        // on.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        return TRUE;
    }

    // Count adds up over all boxes, while the other fields keep what the latest one showed.
    void Read(HWND box) {
        ++Seen.Count;
        Seen.Title = TextOf(box);
        Seen.Text = TextOf(GetDlgItem(box, BoxTextId));
        Seen.Owner = GetWindow(box, GW_OWNER);
        HWND ok = GetDlgItem(box, IDOK);
        HWND cancel = GetDlgItem(box, IDCANCEL);
        Seen.OkOnly = ok != nullptr && IsWindowVisible(ok) && (cancel == nullptr || !IsWindowVisible(cancel));
        // System icons are shared, so equal handles mean the same icon, and this one must not be
        // destroyed.
        const HICON errorIcon = LoadIconW(nullptr, IDI_ERROR);
        Seen.ErrorIcon = std::any_of(std::begin(BoxIconIds), std::end(BoxIconIds), [&](int id) {
            HWND icon = GetDlgItem(box, id);
            return icon != nullptr && reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)) == errorIcon;
        });
        Seen.StartControlsEnabled = IsWindowEnabled(form_.ButtonDEC) && IsWindowEnabled(form_.ButtonCOMP) &&
                                    IsWindowEnabled(form_.ASCII_ANSI);
        Seen.CloseCaption = TextOf(form_.ButtonClose);
    }

    const scrivolt::TFormMain& form_;
    std::string title_;
    HWND window_ = nullptr;
    std::vector<HWND> closed_;
};

}  // namespace

std::string TextOf(HWND window) {
    // One extra character leaves room for the terminator; the resize then cuts the text to the
    // length really copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return platform::Utf8FromWide(text);
}

// An empty log gives no lines, but empty lines within it count: "a\r\n\r\nb" gives "a", "" and
// "b", and a final CR LF adds a last empty line.
std::vector<std::string> LogLines(const scrivolt::TFormMain& form) {
    const std::string text = TextOf(form.LOG);
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

bool IsChecked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void DrainMessageQueue() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

ActionWindow::ActionWindow() {
    RegisterOnce(ActionClassName, Procedure);
    window_ = MakeMessageWindow(ActionClassName, this);
}

ActionWindow::~ActionWindow() {
    KillTimer(window_, GuardTimer);
    // Actions never taken from the queue are freed here.
    MSG message{};
    // This must come before DestroyWindow, which discards the window's queued messages and would
    // leak the functions they point to.
    while (PeekMessageW(&message, window_, RunAction, RunAction, PM_REMOVE))
        delete reinterpret_cast<std::function<void()>*>(message.lParam);
    DestroyWindow(window_);
}

void ActionWindow::Post(std::function<void()> action) const {
    auto owned = std::make_unique<std::function<void()>>(std::move(action));
    // Ownership passes to the queue only if posting succeeds; otherwise the unique_ptr still frees
    // the function.
    if (PostMessageW(window_, RunAction, 0, reinterpret_cast<LPARAM>(owned.get()))) static_cast<void>(owned.release());
}

void ActionWindow::QuitAfter(UINT milliseconds) const { SetTimer(window_, GuardTimer, milliseconds, nullptr); }

LRESULT CALLBACK ActionWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == RunAction) {
        // Owned before the call, so the function is freed even if it throws.
        const std::unique_ptr<std::function<void()>> action(reinterpret_cast<std::function<void()>*>(lParam));
        (*action)();
        return 0;
    }
    if (message == WM_TIMER && wParam == GuardTimer) {
        // SetTimer repeats until killed; stopping it here posts a single quit.
        KillTimer(window, GuardTimer);
        PostQuitMessage(-1);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The action is queued before the loop starts and runs once the loop dispatches it. The guard ends
// the loop after 30 seconds.
int RunUntilQuit(scrivolt::TFormMain& form, std::function<void()> start) {
    ActionWindow actions;
    actions.QuitAfter(30000);
    actions.Post(std::move(start));
    return scrivolt::win32::RunMessageLoop(form);
}

void PostClick(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// The lParam is that of a first press: repeat count 1 in the low word, scan code 1 for Escape
// above it.
void PostEscape(HWND window) { PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0x00010001); }

void PressEscape(scrivolt::TFormMain& form, HWND window, const std::vector<int>& heldKeys) {
    std::array<BYTE, 256> saved{};
    GetKeyboardState(saved.data());
    std::array<BYTE, 256> held = saved;
    // The high bit marks a key as down in the table that GetKeyState reads.
    for (int key : heldKeys) held[static_cast<std::size_t>(key)] = 0x80;
    SetKeyboardState(held.data());
    MSG message{window, WM_KEYDOWN, VK_ESCAPE, 0x00010001, static_cast<DWORD>(GetMessageTime()), {}};
    // Handled before the call returns, so the held keys are still set while the form looks at
    // them; the old state is restored afterwards.
    form.DispatchQueuedMessage(message);
    SetKeyboardState(saved.data());
}

ErrorBoxSeen WatchErrorBoxes(const scrivolt::TFormMain& form, std::string_view title,
                             const std::function<void()>& action) {
    BoxWatcher watcher(form, title);
    // Must block until its boxes are closed, since the watcher stops when this function returns.
    action();
    return watcher.Seen;
}

}  // namespace testing_support
