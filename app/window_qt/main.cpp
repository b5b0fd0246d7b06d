// scrivolt: the main window over the decompile and compile batches. Takes no
// arguments and works in the current folder.
#include <QApplication>

#include "app/window_controller/app_identity.h"
#include "app/window_controller/window_batches.h"
#include "app/window_qt/form_main.h"
#include "platform/interrupt_cleanup.h"

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

int main(int argc, char** argv) {
    // A signal that ends the program mid-file removes the file's temporary copy.
    platform::RemoveTemporariesOnInterrupt();
    QApplication application(argc, argv);
    QApplication::setApplicationName(FromUtf8(scrivolt::ProductName));
    QApplication::setOrganizationName(FromUtf8(scrivolt::CompanyName));
    QApplication::setApplicationVersion(FromUtf8(scrivolt::ProductVersion));
    // Lets desktops match the window with scrivolt.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("scrivolt"));

    scrivolt::TFormMain FormMain(scrivolt::WindowBatches());
    FormMain.ShowCentred();
    return QApplication::exec();
}
