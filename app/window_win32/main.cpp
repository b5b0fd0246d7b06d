// scrivolt.exe: the main window over the decompile and compile batches. Takes
// no arguments and works in the current folder.
#include <exception>

#include <windows.h>

#include "app/window_controller/app_identity.h"
#include "app/window_controller/window_batches.h"
#include "app/window_win32/form_main.h"
#include "app/window_win32/message_loop.h"
#include "platform/interrupt_cleanup.h"
#include "platform/windows/utf8_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Ending the program from outside mid-file removes the file's temporary copy.
    platform::RemoveTemporariesOnInterrupt();
    try {
        scrivolt::TFormMain FormMain(scrivolt::WindowBatches());
        FormMain.ShowCentred();
        return scrivolt::win32::RunMessageLoop(FormMain);
    } catch (const std::exception& failure) {
        // The window could not be made: no window of ours to own the box.
        MessageBoxW(nullptr, platform::WideFromUtf8(failure.what()).c_str(),
                    platform::WideFromUtf8(scrivolt::ApplicationTitle).c_str(), MB_ICONERROR | MB_OK);
        return 1;
    }
}
