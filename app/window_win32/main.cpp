// scrivolt.exe: the main window over the decompile and compile batches, in
// the folder given as its argument (a folder dropped on the program arrives
// so), else as the window's rules choose one.
#include <exception>
#include <string>

#include <windows.h>

#include "app/window_controller/app_identity.h"
#include "app/window_controller/user_settings.h"
#include "app/window_controller/window_arguments.h"
#include "app/window_controller/window_batches.h"
#include "app/window_controller/working_folder.h"
#include "app/window_win32/form_main.h"
#include "app/window_win32/message_loop.h"
#include "platform/command_line.h"
#include "platform/interrupt_cleanup.h"
#include "platform/user_folders.h"
#include "platform/windows/utf8_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using platform::WideFromUtf8;
    const std::wstring title = WideFromUtf8(scrivolt::ApplicationTitle);
    // A window program has no console: the help, the version and a usage
    // error are shown in a box.
    const scrivolt::WindowArguments arguments = scrivolt::ParseWindowArguments(platform::Utf8Arguments(0, nullptr));
    if (arguments.Request != scrivolt::WindowRequest::OpenWindow) {
        const UINT icon = arguments.Request == scrivolt::WindowRequest::BadUsage ? MB_ICONERROR : MB_ICONINFORMATION;
        MessageBoxW(nullptr, WideFromUtf8(arguments.Text).c_str(), title.c_str(), icon | MB_OK);
        return arguments.ExitCode;
    }
    // Ending the program from outside mid-file removes the file's temporary copy.
    platform::RemoveTemporariesOnInterrupt();
    try {
        const std::filesystem::path settingsFolder = platform::UserSettingsFolder("Scrivolt");
        const std::filesystem::path workDir =
            scrivolt::StartingFolder(arguments.Folder, scrivolt::ReadUserSettings(settingsFolder).LastFolder);
        scrivolt::TFormMain FormMain(scrivolt::WindowBatches(), workDir, settingsFolder);
        FormMain.ShowRemembered();
        return scrivolt::win32::RunMessageLoop(FormMain);
    } catch (const std::exception& failure) {
        // The window could not be made: no window of ours to own the box.
        const std::string text = "Окно Scrivolt не открылось: " + std::string(failure.what()) +
                                 ". Перезапустите Windows и попробуйте снова.";
        MessageBoxW(nullptr, WideFromUtf8(text).c_str(), title.c_str(), MB_ICONERROR | MB_OK);
        return 1;
    }
}
