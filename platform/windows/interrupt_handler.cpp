// Interrupts on Windows. A console control event (Ctrl+C, Ctrl+Break, the
// console closed, a logoff, a shutdown) runs the console handler on a thread
// of its own: it deletes every registered temporary and lets the default
// handler end the process. A program that loads user32 (every one here does,
// through shell32) gets no logoff or shutdown event that way: a hidden window
// on a thread of its own hears the session end instead, cleans up the same
// way and ends the process. The temporaries are opened with
// FILE_SHARE_DELETE, so a file still open is deleted when the process's
// handles close.
#include <windows.h>

#include "platform/interrupt_cleanup.h"
#include "platform/interrupt_registry.h"

namespace platform {

namespace {

// What the default console handler ends a process with.
constexpr UINT InterruptedExitCode = 0xC000013A;
constexpr wchar_t SessionWindowClass[] = L"ScrivoltSessionEnd";

void RemoveRegistered() noexcept {
    interrupt_registry::StopCreations();
    interrupt_registry::ForEachRegistered([](const wchar_t* path) { (void)::DeleteFileW(path); });
}

BOOL WINAPI RemoveTemporaries(DWORD) {
    RemoveRegistered();
    return FALSE;
}

LRESULT CALLBACK SessionWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The session ends for sure once WM_ENDSESSION says so; the process may be
    // ended any time after this returns.
    if (message == WM_ENDSESSION && wParam) {
        RemoveRegistered();
        ::ExitProcess(InterruptedExitCode);
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI WatchSession(void*) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = SessionWindow;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = SessionWindowClass;
    if (::RegisterClassW(&windowClass) == 0) return 1;
    // A top-level window that is never shown: a message-only one hears no session end.
    if (::CreateWindowExW(0, SessionWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance,
                          nullptr) == nullptr) {
        return 1;
    }
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    return 0;
}

bool Install() {
    const bool console = ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE) != 0;
    if (const HANDLE watcher = ::CreateThread(nullptr, 0, WatchSession, nullptr, 0, nullptr)) ::CloseHandle(watcher);
    return console;
}

}  // namespace

void RemoveTemporariesOnInterrupt() {
    [[maybe_unused]] static const bool installed = Install();
}

}  // namespace platform
