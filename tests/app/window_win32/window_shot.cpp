// Shows the Win32 main window after a decompile of a workspace, for a
// screenshot taken from outside (see window_shot.sh):
//   scrivolt-window-shot.exe [--ansi] WORKDIR SECONDS
// Prints the window's frame on the screen as "left top width height", then
// keeps the window up for SECONDS.
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string_view>

#include <windows.h>

#include "app/window_win32/form_main.h"
#include "app/window_win32/message_loop.h"
#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"

int wmain(int argc, wchar_t** argv) {
    int next = 1;
    const bool ansi = argc > next && std::wstring_view(argv[next]) == L"--ansi";
    if (ansi) ++next;
    if (argc != next + 2) {
        std::fprintf(stderr, "Usage: scrivolt-window-shot [--ansi] WORKDIR SECONDS\n");
        return 2;
    }
    // The title names the folder in full, as the program's own start gives it.
    scrivolt::TFormMain form({scrivolt::RunDecompileBatch, scrivolt::RunCompileBatch},
                             std::filesystem::absolute(std::filesystem::path(argv[next])));
    form.ShowCentred();
    if (ansi) SendMessageW(form.ASCII_ANSI, BM_CLICK, 0, 0);
    SendMessageW(form.ButtonDEC, BM_CLICK, 0, 0);
    // The focus goes back where a user would leave it after the batch.
    SetFocus(form.ButtonClose);

    RECT frame{};
    GetWindowRect(form.Handle(), &frame);
    std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    std::fflush(stdout);
    SetTimer(form.Handle(), 1, static_cast<UINT>(std::wcstoul(argv[next + 1], nullptr, 10) * 1000), [](HWND, UINT, UINT_PTR, DWORD) {
        PostQuitMessage(0);
    });
    return scrivolt::win32::RunMessageLoop(form);
}
