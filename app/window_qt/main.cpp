// scrivolt: the main window over the decompile and compile batches, in the
// folder given as its argument, else as the window's rules choose one.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <QApplication>

#include "app/window_controller/app_identity.h"
#include "app/window_controller/user_settings.h"
#include "app/window_controller/window_arguments.h"
#include "app/window_controller/window_batches.h"
#include "app/window_controller/working_folder.h"
#include "app/window_qt/form_main.h"
#include "platform/command_line.h"
#include "platform/interrupt_cleanup.h"
#include "platform/standard_stream.h"
#include "platform/user_folders.h"

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Without a display Qt aborts with a core dump; a program says so and ends.
bool DisplayReachable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

int Print(platform::StreamId id, std::string_view text, int exitCode) {
    platform::StandardStream stream(id, platform::StreamContent::Utf8Text);
    stream.Write(text);
    stream.Flush();
    return stream.Error() != 0 && exitCode == 0 ? 1 : exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const scrivolt::WindowArguments arguments = scrivolt::ParseWindowArguments(platform::Utf8Arguments(argc, argv));
    switch (arguments.Request) {
    case scrivolt::WindowRequest::ShowHelp:
    case scrivolt::WindowRequest::ShowVersion:
        return Print(platform::StreamId::Output, arguments.Text, arguments.ExitCode);
    case scrivolt::WindowRequest::BadUsage:
        return Print(platform::StreamId::Error, arguments.Text, arguments.ExitCode);
    case scrivolt::WindowRequest::OpenWindow:
        break;
    }
    if (!DisplayReachable()) return Print(platform::StreamId::Error, "no display: set DISPLAY, or use scrivolt-cli\n", 1);

    // A signal that ends the program mid-file removes the file's temporary copy.
    platform::RemoveTemporariesOnInterrupt();
    // Qt reads no options of its own: the command line is the window's.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(FromUtf8(scrivolt::ProductName));
    QApplication::setOrganizationName(FromUtf8(scrivolt::CompanyName));
    QApplication::setApplicationVersion(FromUtf8(scrivolt::ProductVersion));
    // Lets desktops match the window with scrivolt.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("scrivolt"));

    const std::filesystem::path settingsFolder = platform::UserSettingsFolder("scrivolt");
    const std::filesystem::path workDir =
        scrivolt::StartingFolder(arguments.Folder, scrivolt::ReadUserSettings(settingsFolder).LastFolder);
    scrivolt::TFormMain FormMain(scrivolt::WindowBatches(), workDir, nullptr, settingsFolder);
    FormMain.ShowRemembered();
    return QApplication::exec();
}
